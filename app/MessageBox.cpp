#include "app/MessageBox.h"

namespace {

class SilentMessageBoxes : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override { return DefaultAnswer(request); }
};

SilentMessageBoxes g_silent;
MessageBoxService* g_service = nullptr;

}  // namespace

MessageBoxService& Messages() { return g_service ? *g_service : g_silent; }

MessageBoxService* SetMessageBoxService(MessageBoxService* service) {
    MessageBoxService* previous = g_service;
    g_service = service;
    return previous;
}

MsgResult DefaultAnswer(const MessageRequest& request) {
    const int n = request.defaultButton;
    switch (request.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return n == 2 ? MsgResult::Cancel : MsgResult::Ok;
        case MsgButtons::YesNo:
            return n == 2 ? MsgResult::No : MsgResult::Yes;
        case MsgButtons::YesNoCancel:
            return n == 2 ? MsgResult::No : n == 3 ? MsgResult::Cancel : MsgResult::Yes;
    }
    return MsgResult::Cancel;
}
