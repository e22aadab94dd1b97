#pragma once

enum class DataTableState { Inactive = 0, Browse = 1, Edit = 2, Insert = 3 };

// What a view of a data table is told. Nothing is told while the table's display updates are
// suspended (DisableControls); when they resume, the view gets one TableReset followed by
// CurrentRowChanged and StateChanged. Row numbers count from 0 in the table's order.
class DataTableListener {
public:
    virtual ~DataTableListener() = default;
    // Opened, closed, reloaded, reordered, or resumed after suspension: read everything anew.
    virtual void TableReset() = 0;
    virtual void RowInserted(int row) = 0;
    virtual void RowRemoved(int row) = 0;
    // Values of a row changed (while it is edited, or when an apply gave it its key).
    virtual void RowChanged(int row) = 0;
    // -1 when there is no current row.
    virtual void CurrentRowChanged(int row) = 0;
    virtual void StateChanged(DataTableState state) = 0;
};
