#pragma once

#include <QMargins>
#include <QString>

class QLabel;
class QTabWidget;
class QWidget;

// Controls the information and bill families share.

// The page control filling the form below the tool bar.
QTabWidget* NewPageControl(QWidget* form, const char* name);
// A light-blue page of a page control, its caption equal to its name.
QWidget* NewLightBluePage(QTabWidget* pages, const char* name);
// A label at a position; bold where asked.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 bool bold = false);
// Puts a grid or tree list on a page at its design place and size, keeping its distances to all
// four sides of the page as the page grows (the page's design area is 684 x 399).
void AnchorToAllSides(QWidget* page, QWidget* control, int left, int top, int width, int height);
