#pragma once

#include "shell/UFrmNoCloseBase.h"

// The quick calculation panel: a tool window of the main window, at most one, opened when the
// main window is activated and from the menu.
class TFrmControlPanel : public TFrmNoCloseBase {
    Q_OBJECT

public:
    explicit TFrmControlPanel(QWidget* owner = nullptr);

    // Its own creation only: centred over the main window, without the family creation rule.
    void FormCreate() override;
};
