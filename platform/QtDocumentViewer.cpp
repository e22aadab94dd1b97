#include "platform/QtDocumentViewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool QtDocumentViewer::ShowDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
