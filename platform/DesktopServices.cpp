#include "platform/DesktopServices.h"

#include "app/ServiceSlot.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

class SystemDesktop : public DesktopServices {
public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    void StartDetached(const QString& program, const QStringList& arguments) override {
        QProcess::startDetached(program, arguments);
    }
};

ServiceSlot<DesktopServices, SystemDesktop> g_slot;

}  // namespace

DesktopServices& Desktop() { return g_slot.Get(); }

DesktopServices* SetDesktopServices(DesktopServices* services) { return g_slot.Install(services); }
