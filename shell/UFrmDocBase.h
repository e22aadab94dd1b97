#pragma once

#include "shell/StandardActions.h"
#include "shell/UFrmGenCloseBase.h"

// The document family: a child window of the main window, destroyed when closed, with the
// standard actions and tool bar. ActClose closes the window.
class TFrmDocBase : public TFrmGenCloseBase, public StandardActions {
    Q_OBJECT

public:
    explicit TFrmDocBase(QWidget* owner = nullptr);

protected:
    void ActCloseExecute();
};
