#pragma once

#include "shell/FormBase.h"

// The general-close family: a window that is destroyed when it is closed. Its creation step is
// the family creation rule.
class TFrmGenCloseBase : public FormBase {
    Q_OBJECT

public:
    explicit TFrmGenCloseBase(QWidget* owner = nullptr);

    void FormCreate() override;

protected:
    TFrmGenCloseBase(QWidget* owner, FormKind kind);
    // Sets the close action to destroy the window.
    void FormClose(QCloseEvent* event) override;
};
