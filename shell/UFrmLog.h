#pragma once

#include "shell/UFrmNoCloseBase.h"

class QPlainTextEdit;

// The log viewer: one text area filling the window. The program writes nothing into it.
class TFrmLog : public TFrmNoCloseBase {
    Q_OBJECT

public:
    explicit TFrmLog(QWidget* owner = nullptr);

    // The family creation rule at the outer height 520, then 10 pixels right and 40 down.
    void FormCreate() override;

    QPlainTextEdit* memoLog;
};
