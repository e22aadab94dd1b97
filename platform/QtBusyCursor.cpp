#include "platform/QtBusyCursor.h"

#include <QApplication>
#include <QCursor>

void QtBusyCursor::SetBusy() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void QtBusyCursor::Restore() { QApplication::restoreOverrideCursor(); }
