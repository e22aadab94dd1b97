#pragma once

#include <QDate>
#include <QString>

#include "app/DateTime.h"
#include "store/FieldValue.h"

// The date part of a day count as a QDate, and back (time of day 0:00).
QDate ToQDate(DateTime value);
DateTime FromQDate(const QDate& date);

// A field value as the user reads it in a grid or editor: date-times in the stored form
// ("yyyy-mm-dd", with the time of day when there is one), everything else as its text.
QString DisplayText(const FieldValue& value);
