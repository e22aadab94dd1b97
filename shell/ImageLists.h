#pragma once

#include <QIcon>

// The program's own small icons, drawn once at first use. Two lists, as the windows use them:
// the main window's (actions and tool bar of the frame) and the window families' MainImageList
// (the standard actions of the screens). Indices outside a list give an empty icon.
QIcon MainWindowImage(int index);
int MainWindowImageCount();

QIcon FamilyImage(int index);
int FamilyImageCount();
