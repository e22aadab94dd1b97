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

    void OpenUrl(const QUrl& url) override { m_opened.push_back(url); }
    void StartDetached(const QString& program, const QStringList& arguments) override {
        m_started.emplace_back(program, arguments);
    }

    const std::vector<QUrl>& Opened() const { return m_opened; }
    const std::vector<std::pair<QString, QStringList>>& Started() const { return m_started; }

private:
    DesktopServices* m_previous;
    std::vector<QUrl> m_opened;
    std::vector<std::pair<QString, QStringList>> m_started;
};
