#include "panel/SpinEdit.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <string>

#include "app/AppError.h"
#include "app/TextConversion.h"
#include "sizing/SizingCalculation.h"

namespace {

// Everything a number may look like while it is being typed: sign, digits, separator,
// exponent, each part possibly still unfinished.
QRegularExpression TypingPattern(char separator) {
    const QString sep = QRegularExpression::escape(QString(QChar(separator)));
    return QRegularExpression(QString("^[+-]?[0-9]*(%1[0-9]*)?([eE][+-]?[0-9]*)?$").arg(sep));
}

bool IsNumber(const std::string& text, char separator) {
    try {
        StrToFloat(text, separator);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// The number of a text for stepping and limits: a text with no value counts as 0 there.
double NumberOrZero(const std::string& text, char separator) {
    try {
        return SpinValue(text, separator);
    } catch (const ConversionError&) {
        return 0.0;
    }
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
    connect(this, &QAbstractSpinBox::editingFinished, this, &SpinEdit::BringInsideLimits);
}

char SpinEdit::DecimalSeparator() { return UserDecimalSeparator(); }

char SpinEdit::LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point[0].unicode() > 0x20 && point[0].unicode() < 0x7f)
        return static_cast<char>(point[0].unicode());
    return '.';
}

QString SpinEdit::text() const { return lineEdit()->text(); }

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

double SpinEdit::value() const { return SpinValue(text().toStdString(), DecimalSeparator()); }

void SpinEdit::SetLimits(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

double SpinEdit::Clamped(double value) const {
    if (m_minimum) value = std::max(value, *m_minimum);
    if (m_maximum) value = std::min(value, *m_maximum);
    return value;
}

QString SpinEdit::TextOf(double value) const {
    QString text = QString::number(value, 'g', 15);
    return text.replace('.', QChar(DecimalSeparator()));
}

void SpinEdit::stepBy(int steps) {
    if (isReadOnly()) return;
    setText(TextOf(Clamped(NumberOrZero(text().toStdString(), DecimalSeparator()) + steps)));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    const double current = NumberOrZero(text().toStdString(), DecimalSeparator());
    StepEnabled enabled = StepNone;
    if (!m_maximum || current < *m_maximum) enabled |= StepUpEnabled;
    if (!m_minimum || current > *m_minimum) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State SpinEdit::validate(QString& input, int&) const {
    if (input.isEmpty()) return QValidator::Acceptable;  // no value
    const char separator = DecimalSeparator();
    if (!TypingPattern(separator).match(input).hasMatch()) return QValidator::Invalid;
    // Only a complete number counts; "-", "1e" or "." are on their way to one.
    const std::string text = input.toStdString();
    if (!IsNumber(text, separator)) return QValidator::Intermediate;
    const double number = NumberOrZero(text, separator);
    return Clamped(number) == number ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const {
    const double number = NumberOrZero(input.toStdString(), DecimalSeparator());
    if (!input.isEmpty() && Clamped(number) != number) input = TextOf(Clamped(number));
}

void SpinEdit::BringInsideLimits() {
    QString current = text();
    fixup(current);
    if (current != text()) setText(current);
}
