#pragma once

#include "shell/UFrmSetupBase.h"

class QCheckBox;
class QLineEdit;

// The options dialog: outgoing-mail parameters. Modal; the values typed are discarded with it.
class TFrmSetup : public TFrmSetupBase {
    Q_OBJECT

public:
    explicit TFrmSetup(QWidget* owner = nullptr);

    QLineEdit* editSMTPServer;
    QLineEdit* cxMaskEdit1;
    QCheckBox* isAuthorization;
    QLineEdit* cxTextEdit1;
    QLineEdit* cxTextEdit2;
};
