#include "platform/DesktopServices.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

class SystemDesktop : public DesktopServices {
public:
    void OpenUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
    void StartDetached(const QString& program, const QStringList& arguments) override {
        QProcess::startDetached(program, arguments);
    }
};

SystemDesktop g_system;
DesktopServices* g_installed = nullptr;

}  // namespace

DesktopServices& Desktop() { return g_installed ? *g_installed : g_system; }

DesktopServices* SetDesktopServices(DesktopServices* services) {
    DesktopServices* previous = g_installed;
    g_installed = services;
    return previous;
}
