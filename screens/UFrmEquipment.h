#pragma once

#include "shell/UFrmInfoBase.h"
#include "store/UDMEquipment.h"

class DataTableModel;
class QModelIndex;

// The equipment library ("设备库"): modules, battery units and charge controllers, one page
// and grid each, edited in place. New, edit, cancel and delete act on the page shown; save
// writes all three tables after checking every row. What is not saved stays pending in
// DMEquipment when the screen closes, as on the units screen.
class TFrmEquipment : public TFrmInfoBase {
    Q_OBJECT

public:
    explicit TFrmEquipment(QWidget* owner = nullptr);

    void FormCreate() override;

    void newreportClick();
    void dxBarButton1Click();
    void SaveReportClick();
    void CancleClick();
    void deletereportClick();

    // The kind of the page shown.
    EquipmentKind CurrentKind() const;
    QTableView* Grid(EquipmentKind kind) const;

    QWidget* pcBatteries;
    QWidget* pcControllers;
    QTableView* dbgdBatteries;
    QTableView* dbgdControllers;
    DataSource* dsBatteries;
    DataSource* dsControllers;

protected:
    void FormClose(QCloseEvent* event) override;

private:
    void PostGridEditor();
    void DropGridEditor();
    // Puts the cursor into the model cell of the current row, ready to type.
    void EditModelCell();

    DataTableModel* m_models[3] = {};
};
