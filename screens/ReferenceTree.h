#pragma once

#include <vector>

#include "shell/ColumnDef.h"

class DataTable;
class DataTreeModel;
class TFrmInfoBase2;

// Shows a reference table of the city tree (location_id, parent_id, root -1) read-only in the
// tree list of a tree information screen: binds its data source to the table, takes no edits,
// and draws the branches in the first visible column (the key columns are hidden).
DataTreeModel* BindReferenceTree(TFrmInfoBase2& form, DataTable& table,
                                 std::vector<ColumnDef> columns);
