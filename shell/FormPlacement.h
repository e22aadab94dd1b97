#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The primary display's size in pixels. Tests fix it with SetScreenSizeForTesting.
QSize PrimaryScreenSize();
// An empty value restores the real display.
void SetScreenSizeForTesting(std::optional<QSize> size);

// Where the creation rule of the windows puts a window of the given outer size: left
// (screen width - width) div 2 and top screen height div 2 - (height * 5) div 8, with integer
// divisions that truncate toward zero. Nothing is clamped: left and top may be negative.
QPoint CentredPlacement(QSize window, QSize screen);
// The family creation rule: the window grows by 100 x 150, then is placed as above.
QRect FamilyPlacement(QSize window, QSize screen);
