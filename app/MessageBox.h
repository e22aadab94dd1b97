#pragma once

#include <string>

// The one way the program asks or tells the user something. The core depends only on this
// interface; the windows install a QMessageBox-backed service, tests a scripted one.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string caption;
    std::string text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1;  // 1-based position among the buttons, as the platform counts them
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MsgResult Show(const MessageRequest& request) = 0;
};

// The installed service. Without one, Show() answers the default button and shows nothing.
MessageBoxService& Messages();
// Installs a service (not owned); nullptr restores the silent default. Returns the previous one.
MessageBoxService* SetMessageBoxService(MessageBoxService* service);
// The answer a request gets when its default button is pressed (Enter).
MsgResult DefaultAnswer(const MessageRequest& request);
