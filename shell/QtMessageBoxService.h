#pragma once

#include "app/MessageBox.h"

// Shows messages as modal QMessageBoxes over the active window.
class QtMessageBoxService : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override;
};
