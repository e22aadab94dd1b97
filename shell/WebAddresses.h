#pragma once

#include <QString>

// The web addresses the program opens, all on the product's web server: the host (with an
// optional ":port") of the main data module's settings ([Web] Host), or the default host
// before the module exists.
QString WebAddress(const QString& path);
// The home page of the product's forum.
QString ForumHomeAddress();
// The forum page for software updates.
QString SoftwareUpdateAddress();
// The maker's web site.
QString MakerAddress();
