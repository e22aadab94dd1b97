#pragma once

#include "shell/FormBase.h"
#include "shell/StandardActions.h"

// The tool-window family: a child window of the main window that is only minimised when the
// user closes it, keeping its state; the child-window manager restores it. Standard actions and
// tool bar of the tool-window variant; actExit closes (minimises) the window. Its creation step
// is the family creation rule.
class TFrmNoCloseBase : public FormBase, public StandardActions {
    Q_OBJECT

public:
    explicit TFrmNoCloseBase(QWidget* owner = nullptr);

    void FormCreate() override;

protected:
    void FormClose(QCloseEvent* event) override;
    void actExitExecute();
};
