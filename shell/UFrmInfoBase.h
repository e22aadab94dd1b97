#pragma once

#include "shell/UFrmDocBase.h"

class DataSource;
class QLabel;
class QTabWidget;
class QTableView;

// The grid information screen: a page "pcMaster" with the query label and the grid dbgdQry,
// which the concrete screen binds to its table through dsMaster.
class TFrmInfoBase : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmInfoBase(QWidget* owner = nullptr);

    QTabWidget* cxPageContral;
    QWidget* pcMaster;
    QLabel* cxLabel1;
    QTableView* dbgdQry;
    DataSource* dsMaster;
};
