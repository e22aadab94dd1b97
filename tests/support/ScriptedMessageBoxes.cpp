#include "support/ScriptedMessageBoxes.h"

ScriptedMessageBoxes::ScriptedMessageBoxes() : m_previous(SetMessageBoxService(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxService(m_previous); }

MsgResult ScriptedMessageBoxes::Show(const MessageRequest& request) {
    m_shown.push_back(request);
    if (m_answers.empty()) return DefaultAnswer(request);
    const MsgResult answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
