#pragma once

#include <deque>
#include <vector>

#include "app/MessageBox.h"

// Records every message the code under test shows and answers from a script.
// Installed for its lifetime; without a scripted answer it presses the default button.
class ScriptedMessageBoxes : public MessageBoxService {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void Answer(MsgResult answer) { m_answers.push_back(answer); }
    MsgResult Show(const MessageRequest& request) override;

    const std::vector<MessageRequest>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    MessageBoxService* m_previous;
    std::deque<MsgResult> m_answers;
    std::vector<MessageRequest> m_shown;
};
