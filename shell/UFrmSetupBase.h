#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

// The settings-dialog family: a modal dialog centred on its owner with a page control of one
// page and the buttons Ok and Cancel, to which the concrete dialog gives their results. The
// opener shows it with exec() and frees it.
class TFrmSetupBase : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSetupBase(QWidget* owner = nullptr);

    QTabWidget* PageControl1;
    QWidget* page1;
    QPushButton* btOk;
    QPushButton* btCancle;
};
