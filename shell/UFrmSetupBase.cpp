#include "shell/UFrmSetupBase.h"

#include <QPushButton>
#include <QTabWidget>

#include "shell/FormBase.h"

TFrmSetupBase::TFrmSetupBase(QWidget* owner) : QDialog(owner) {
    setObjectName("FrmSetupBase");
    // A fixed frame with a title bar and a close button only; QDialog centres it on its owner.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(FormBase::kDesignWidth, FormBase::kDesignHeight);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(8, 8, 673, 401);
    page1 = new QWidget;
    page1->setObjectName("page1");
    PageControl1->addTab(page1, "page1");

    btOk = new QPushButton("Ok", this);
    btOk->setObjectName("btOk");
    btOk->setGeometry(504, 422, 75, 25);
    btCancle = new QPushButton("Cancel", this);
    btCancle->setObjectName("btCancle");
    btCancle->setGeometry(592, 422, 75, 25);
}
