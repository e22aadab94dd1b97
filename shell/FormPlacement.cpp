#include "shell/FormPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<QSize> g_screenForTesting;
}

QSize PrimaryScreenSize() {
    if (g_screenForTesting) return *g_screenForTesting;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

void SetScreenSizeForTesting(std::optional<QSize> size) { g_screenForTesting = size; }

QPoint CentredPlacement(QSize window, QSize screen) {
    // C++ integer division truncates toward zero, as the rule wants: (800 - 801) / 2 is 0.
    return QPoint((screen.width() - window.width()) / 2,
                  screen.height() / 2 - (window.height() * 5) / 8);
}

QRect FamilyPlacement(QSize window, QSize screen) {
    const QSize grown(window.width() + 100, window.height() + 150);
    return QRect(CentredPlacement(grown, screen), grown);
}
