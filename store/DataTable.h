#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <memory_resource>
#include <span>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/DataTableListener.h"
#include "store/FieldValue.h"

class Schema;
class DataTable;
class SqliteConnection;

// A field of a data table's current row, read and set as text, integer, float or date-time.
// Setting needs the table in edit or insert state.
class Field {
public:
    Field(DataTable& table, int index) : m_table(&table), m_index(index) {}

    const std::string& FieldName() const;
    const FieldDef& Def() const;
    const FieldValue& Value() const;
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const { return Value().AsString(); }
    std::int64_t AsInteger() const { return Value().AsInteger(); }
    double AsFloat() const { return Value().AsFloat(); }
    DateTime AsDateTime() const { return Value().AsDateTime(); }
    bool AsBoolean() const { return Value().AsBoolean(); }

    void SetValue(const FieldValue& value);
    void SetAsString(const std::string& v) { SetValue(FieldValue(v)); }
    void SetAsInteger(std::int64_t v) { SetValue(FieldValue(v)); }
    void SetAsFloat(double v) { SetValue(FieldValue(v)); }
    void SetAsDateTime(DateTime v) { SetValue(FieldValue(v)); }
    void Clear() { SetValue(FieldValue()); }

private:
    DataTable* m_table;
    int m_index;
};

// An in-memory table loaded from a named schema dataset with an optional filter. It has a
// current row, a state, and pending changes that stay in memory until ApplyUpdates writes them
// in one transaction; closing or reloading drops them.
class DataTable {
public:
    DataTable(const Schema& schema, std::string logicalName);
    ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    const std::string& LogicalName() const { return m_logicalName; }

    // The table's own field list; without one it takes the schema dataset's fields on Open.
    void SetFields(std::vector<FieldDef> fields);
    const std::vector<FieldDef>& Fields() const { return m_fields; }
    int FieldIndex(const std::string& name) const;  // -1 when absent
    Field FieldByName(const std::string& name);

    // Index fields ("location_id", several separated by ';'): rows are held in that order and
    // FindKey searches them.
    void SetIndexFieldNames(const std::string& names);
    const std::string& IndexFieldNames() const { return m_indexFieldNames; }

    void SetFilter(const std::string& filter) { m_filter = filter; }
    const std::string& Filter() const { return m_filter; }

    void Open();
    // The same on a connection the caller keeps open (the reference tables share one).
    void Open(SqliteConnection& connection);
    void Close();
    bool Active() const { return m_state != DataTableState::Inactive; }
    DataTableState State() const { return m_state; }

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    // 0-based number of the current row; -1 when there is none.
    int RecNo() const;
    void SetRecNo(int row);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof || m_rows.empty(); }
    bool Bof() const { return m_bof || m_rows.empty(); }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Whether the row being edited or inserted has a value set since Edit or Append.
    bool Modified() const { return m_modified; }

    // Posts a changed row or cancels an unchanged edit, then searches the index fields.
    bool FindKey(std::span<const FieldValue> keyValues);
    bool FindKey(std::initializer_list<FieldValue> keyValues) {
        return FindKey(std::span<const FieldValue>(keyValues.begin(), keyValues.size()));
    }
    bool FindKey(const std::vector<FieldValue>& keyValues) {
        return FindKey(std::span<const FieldValue>(keyValues));
    }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    bool HasPendingChanges() const { return !m_deltas.empty(); }
    int PendingChangeCount() const { return static_cast<int>(m_deltas.size()); }
    // Writes the pending changes in one transaction on a new connection; on failure rolls back,
    // keeps every pending change and passes the error on.
    void ApplyUpdates();
    // The same for several tables of one database in one transaction, in the order given: all
    // are written or, on failure, none, and every table keeps its pending changes.
    static void ApplyUpdates(const std::vector<DataTable*>& tables);

    // Direct access by row number, for views.
    const FieldValue& ValueAt(int row, int field) const;

    void AddListener(DataTableListener* listener);
    void RemoveListener(DataTableListener* listener);

private:
    friend class Field;
    struct Row;
    struct Delta;
    // Rows live in the table's row memory; destroying one runs its destructor only.
    struct RowDestroyer {
        void operator()(Row* row) const;
    };
    using RowPtr = std::unique_ptr<Row, RowDestroyer>;
    RowPtr NewRow(std::pmr::memory_resource& memory) const;
    struct ValueHash {
        size_t operator()(const FieldValue& v) const { return HashOf(v); }
    };
    // Rows by their first index field; further index fields are compared within equal entries.
    // Hashed: a key search costs the same on ten rows as on a hundred thousand. Integer keys
    // (the tables' numbers, location_id) have an index of their own with plain integers in
    // it: a search there compares no typed values and touches half the memory.
    using KeyIndex = std::unordered_multimap<FieldValue, Row*, ValueHash>;
    using IntegerKeyIndex = std::unordered_multimap<std::int64_t, Row*>;

    void WriteUpdates(SqliteConnection& connection, std::vector<Row*>& assignedKeys, int& autoKey);
    void UpdatesWritten(const std::vector<Row*>& assignedKeys);
    void RequireActive() const;
    void RequireEditing() const;
    void SetFieldValue(int field, const FieldValue& value);
    void CheckRequired() const;
    void RecordPostedChange(Row& row);
    void RemoveRowAt(int position);
    void MoveCurrentTo(Row* row);
    void SetState(DataTableState state);

    bool HasKey(const Row& row, std::span<const FieldValue> key) const;
    Row* FindIndexed(std::span<const FieldValue> key) const;
    void IndexRow(Row& row);
    void UnindexRow(Row& row);
    bool IndexedKeyChanged(const Row& row) const;
    void RebuildIndex();
    void SortRows() const;
    void PlaceInOrder(Row& row);
    int PositionOf(const Row* row) const;

    void NotifyReset();
    void NotifyInserted(int row);
    void NotifyRemoved(int row);
    void NotifyChanged(const Row* row);
    void NotifyCurrent();
    void NotifyState();

    const Schema& m_schema;
    std::string m_logicalName;
    std::vector<FieldDef> m_fields;
    bool m_ownFields = false;
    std::string m_filter;
    std::string m_indexFieldNames;
    std::vector<int> m_indexFields;

    DataTableState m_state = DataTableState::Inactive;
    // One arena per load: a hundred thousand rows cost a handful of allocations, not two each.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_rowMemory;
    mutable std::vector<RowPtr> m_rows;
    mutable bool m_orderDirty = false;
    Row* m_current = nullptr;
    Row* m_beforeInsert = nullptr;
    mutable int m_positionHint = 0;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    std::vector<FieldValue> m_editBackup;
    KeyIndex m_keyIndex;
    IntegerKeyIndex m_integerKeys;
    std::list<Delta> m_deltas;

    int m_disableCount = 0;
    std::vector<DataTableListener*> m_listeners;
};
