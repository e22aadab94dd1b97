#include "platform/DesktopServices.h"

#include "app/ServiceSlot.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>

namespace {

// Whether the desktop names a default program for the file's type. The desktop's opener starts
// and answers success even when it then finds no program, so the desktop is asked first
// (xdg-mime, which reads the same associations as the opener). Where it cannot be asked, the
// opener's own answer counts.
bool DesktopHasProgramFor(const QString& file) {
    constexpr int kWaitMs = 5000;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (!type.isValid() || type.isDefault())
        return true;  // a type the desktop cannot be asked about
    QProcess query;
    query.start("xdg-mime", {"query", "default", type.name()});
    if (!query.waitForStarted(kWaitMs)) return true;
    if (!query.waitForFinished(kWaitMs)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

class SystemDesktop : public DesktopServices {
public:
    bool OpenUrl(const QUrl& url) override {
        if (url.isLocalFile() && !DesktopHasProgramFor(url.toLocalFile())) return false;
        return QDesktopServices::openUrl(url);
    }
    void StartDetached(const QString& program, const QStringList& arguments) override {
        QProcess::startDetached(program, arguments);
    }
};

ServiceSlot<DesktopServices, SystemDesktop> g_slot;

}  // namespace

DesktopServices& Desktop() { return g_slot.Get(); }

DesktopServices* SetDesktopServices(DesktopServices* services) { return g_slot.Install(services); }
