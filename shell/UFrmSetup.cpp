#include "shell/UFrmSetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr int kLabelLeft = 24;
constexpr int kFieldLeft = 140;
constexpr int kFieldWidth = 273;

QLineEdit* NewRow(QWidget* page, const char* name, const QString& label, int top,
                  bool password = false) {
    auto* caption = new QLabel(label, page);
    caption->adjustSize();
    caption->move(kLabelLeft, top + 4);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setGeometry(kFieldLeft, top, kFieldWidth, edit->sizeHint().height());
    if (password) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

TFrmSetup::TFrmSetup(QWidget* owner) : TFrmSetupBase(owner) {
    setObjectName("FrmSetup");
    setWindowTitle("Options...");
    PageControl1->setTabText(0, "SMTP");

    editSMTPServer = NewRow(page1, "editSMTPServer", "邮件发送服务器:", 24);
    cxMaskEdit1 = NewRow(page1, "cxMaskEdit1", "端口:", 56);
    isAuthorization = new QCheckBox("SMTP服务器需要身份验证", page1);
    isAuthorization->setObjectName("isAuthorization");
    isAuthorization->adjustSize();
    isAuthorization->move(kFieldLeft, 92);
    cxTextEdit1 = NewRow(page1, "cxTextEdit1", "邮箱帐号:", 124);
    cxTextEdit2 = NewRow(page1, "cxTextEdit2", "口令:", 156, true);

    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancle, &QPushButton::clicked, this, &QDialog::reject);
}
