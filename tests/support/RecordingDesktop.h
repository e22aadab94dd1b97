#pragma once

#include <utility>
#include <vector>

#include "platform/DesktopServices.h"

// Records what the code under test hands to the desktop instead of opening it.
// Installed for its lifetime. Header-only so that the core's test support stays free of Qt.
class RecordingDesktop : public DesktopServices {
public:
    RecordingDesktop() : m_previous(SetDesktopServices(this)) {}
    ~RecordingDesktop() override { SetDesktopServices(m_previous); }

    bool OpenUrl(const QUrl& url) override {
        m_opened.push_back(url);
        return m_answer;
    }
    // What OpenUrl answers: whether the desktop had a program for the address.
    void SetAnswer(bool answer) { m_answer = answer; }
    void StartDetached(const QString& program, const QStringList& arguments) override {
        m_started.emplace_back(program, arguments);
    }

    const std::vector<QUrl>& Opened() const { return m_opened; }
    const std::vector<std::pair<QString, QStringList>>& Started() const { return m_started; }

private:
    DesktopServices* m_previous;
    bool m_answer = true;
    std::vector<QUrl> m_opened;
    std::vector<std::pair<QString, QStringList>> m_started;
};
