#include "shell/QtDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

QDate ToQDate(DateTime value) {
    return kEpoch.addDays(static_cast<qint64>(std::floor(DateOf(value).days)));
}

DateTime FromQDate(const QDate& date) { return DateTime{static_cast<double>(kEpoch.daysTo(date))}; }

QString DisplayText(const FieldValue& value) {
    if (value.IsDateTime()) return QString::fromStdString(ToStorageText(value.AsDateTime()));
    return QString::fromStdString(value.AsString());
}
