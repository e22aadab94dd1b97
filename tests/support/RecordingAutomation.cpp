#include "support/RecordingAutomation.h"

#include "app/AppError.h"

struct RecordingAutomation::State {
    std::vector<std::string> log;
    std::string failMember;
    std::string failText;

    // Logs the access, then fails if it is the one to fail at.
    void Record(const std::string& member, const std::string& line) {
        log.push_back(line);
        if (!failMember.empty() && member == failMember) {
            failMember.clear();
            throw AppError(failText);
        }
    }
};

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Text(const AutoValue& value) {
    switch (value.kind) {
        case AutoValue::Kind::Empty:
            return "<empty>";
        case AutoValue::Kind::Omitted:
            return "<omitted>";
        case AutoValue::Kind::Boolean:
            return value.boolean ? "true" : "false";
        case AutoValue::Kind::Integer:
            return std::to_string(value.integer);
        case AutoValue::Kind::String:
            return Quoted(value.text);
        case AutoValue::Kind::Object:
            return "<object>";
    }
    return "?";
}

// "(a, <omitted>, <omitted> x10, 0)": runs of omitted arguments are counted.
std::string ArgumentList(const std::vector<AutoValue>& args) {
    std::string text;
    for (std::size_t i = 0; i < args.size();) {
        std::size_t run = 1;
        if (args[i].kind == AutoValue::Kind::Omitted) {
            while (i + run < args.size() && args[i + run].kind == AutoValue::Kind::Omitted) ++run;
        }
        text += (text.empty() ? "" : ", ") + Text(args[i]);
        if (run > 1) text += " x" + std::to_string(run);
        i += run;
    }
    return "(" + text + ")";
}

class RecordedObject : public AutomationObject {
public:
    RecordedObject(std::shared_ptr<RecordingAutomation::State> state, std::string name)
        : m_state(std::move(state)), m_name(std::move(name)) {}
    ~RecordedObject() override { m_state->log.push_back("release " + m_name); }

    AutoValue Get(const std::string& member, const std::vector<AutoValue>& args) override {
        const std::string access = args.empty() ? member : member + ArgumentList(args);
        m_state->Record(member, "get " + access);
        return std::shared_ptr<AutomationObject>(std::make_shared<RecordedObject>(m_state, access));
    }

    void Set(const std::string& member, const AutoValue& value) override {
        m_state->Record(member, "set " + member + " " + Text(value));
    }

    AutoValue Call(const std::string& member, const std::vector<AutoValue>& args) override {
        m_state->Record(member, "call " + member + ArgumentList(args));
        return {};
    }

private:
    std::shared_ptr<RecordingAutomation::State> m_state;
    std::string m_name;
};

}  // namespace

RecordingAutomation::RecordingAutomation() : m_state(std::make_shared<State>()) {
    m_previousFactory = SetAutomationFactory([state = m_state](const std::string& progId) {
        state->Record(progId, "create " + progId);
        return std::make_shared<RecordedObject>(state, progId);
    });
    m_previousCursor = SetBusyCursor(this);
}

RecordingAutomation::~RecordingAutomation() {
    SetAutomationFactory(std::move(m_previousFactory));
    SetBusyCursor(m_previousCursor);
}

void RecordingAutomation::FailAt(const std::string& member, const std::string& text) {
    m_state->failMember = member;
    m_state->failText = text;
}

void RecordingAutomation::Note(const std::string& line) { m_state->log.push_back(line); }

const std::vector<std::string>& RecordingAutomation::Log() const { return m_state->log; }

void RecordingAutomation::SetBusy() { m_state->log.push_back("cursor busy"); }

void RecordingAutomation::Restore() { m_state->log.push_back("cursor restore"); }
