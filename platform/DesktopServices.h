#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop's open service and program start, the one way the program hands a web address,
// a document or a viewer to the user's desktop. Tests install a recording one.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens a web address or a document with the user's default program; answers whether a
    // program was found for it (callers that need not know ignore the answer). A document whose
    // type has no program on the desktop is not handed on at all: the answer is false.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts a program detached, with its arguments as a list (never through a shell).
    virtual void StartDetached(const QString& program, const QStringList& arguments) = 0;
};

// The installed service; without one, QDesktopServices and QProcess.
DesktopServices& Desktop();
// Installs a service (not owned); nullptr restores the system one. Returns the previous one.
DesktopServices* SetDesktopServices(DesktopServices* services);
