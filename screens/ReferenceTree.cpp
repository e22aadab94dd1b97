#include "screens/ReferenceTree.h"

#include <QHeaderView>
#include <QTreeView>

#include "screens/ViewLook.h"
#include "shell/DataSource.h"
#include "shell/DataTreeModel.h"
#include "shell/UFrmInfoBase2.h"

DataTreeModel* BindReferenceTree(TFrmInfoBase2& form, DataTable& table,
                                 std::vector<ColumnDef> columns) {
    int firstVisible = 0;
    while (firstVisible < static_cast<int>(columns.size()) && !columns[firstVisible].visible)
        ++firstVisible;
    form.dsMaster->SetDataSet(&table);
    DataTreeModel* model =
        form.dsMaster->BindTree(form.cxDBTreeList1, std::move(columns), "location_id", "parent_id",
                                TFrmInfoBase2::kRootValue);
    model->SetReadOnly(true);
    form.cxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.cxDBTreeList1->setTreePosition(firstVisible);
    // The columns keep their widths; the last one does not stretch to the edge.
    form.cxDBTreeList1->header()->setStretchLastSection(false);
    UsePlainLook(form.cxDBTreeList1);
    return model;
}
