#pragma once

#include "shell/UFrmDocBase.h"

class DataSource;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableView;

// The master/detail bill screen: a master page with the entry-date range and the master grid,
// and a detail page with the detail grid, bound by the concrete screen through dsMaster and
// dsDetail. Its creation step sets the date range to the last 31 days up to today.
class TFrmBillMasterDetailBase : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmBillMasterDetailBase(QWidget* owner = nullptr);

    void FormCreate() override;

    QTabWidget* cxPageContral;
    QWidget* pcMaster;
    QLabel* cxLabel1;
    QLabel* cxLabel2;
    QLabel* cxLabel3;
    QDateEdit* dateBookStart;
    QDateEdit* dateBookEnd;
    QTableView* dbgdQry;
    QWidget* pcDetail;
    QTableView* dbgdDetail;
    DataSource* dsMaster;
    DataSource* dsDetail;
};
