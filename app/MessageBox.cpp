#include "app/MessageBox.h"

#include "app/ServiceSlot.h"

namespace {

class SilentMessageBoxes : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override { return DefaultAnswer(request); }
};

ServiceSlot<MessageBoxService, SilentMessageBoxes> g_slot;

}  // namespace

MessageBoxService& Messages() { return g_slot.Get(); }

MessageBoxService* SetMessageBoxService(MessageBoxService* service) {
    return g_slot.Install(service);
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
