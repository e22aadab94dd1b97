#include "platform/QtDocumentViewer.h"

#include "platform/DesktopServices.h"

#include <QString>
#include <QUrl>

bool QtDocumentViewer::ShowDocument(const std::string& path) {
    // Through the desktop seam, so that tests record the document instead of opening it.
    return Desktop().OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
