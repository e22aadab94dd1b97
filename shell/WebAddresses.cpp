#include "shell/WebAddresses.h"

#include "app/UDMMain.h"

QString WebAddress(const QString& path) {
    const std::string host = DMMain ? DMMain->WebHost : TDMMain::kDefaultWebHost;
    return "http://" + QString::fromStdString(host) + path;
}

QString ForumHomeAddress() { return WebAddress("/forum/"); }

QString SoftwareUpdateAddress() { return WebAddress("/forum/update.php"); }

QString MakerAddress() { return WebAddress("/"); }
