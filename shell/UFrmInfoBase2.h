#pragma once

#include "shell/UFrmDocBase.h"

class DataSource;
class QLabel;
class QTabWidget;
class QTreeView;

// The tree information screen: as the grid information screen, with the tree list
// cxDBTreeList1 in place of the grid. The concrete screen binds it through dsMaster with its key
// and parent-key fields; rows whose parent key is -1 are the top level.
class TFrmInfoBase2 : public TFrmDocBase {
    Q_OBJECT

public:
    static constexpr int kRootValue = -1;

    explicit TFrmInfoBase2(QWidget* owner = nullptr);

    QTabWidget* cxPageContral;
    QWidget* pcMaster;
    QLabel* cxLabel1;
    QTreeView* cxDBTreeList1;
    DataSource* dsMaster;
};
