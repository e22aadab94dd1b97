#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <optional>

// A spin editor for floating-point values whose text is what the user sees and what the
// program reads: it may hold no value at all (an empty text), and its numeric value is that of
// its text, 0 when the text is empty or no number. The arrows and the Up/Down keys step the
// value by 1, kept within the limits where the editor has any; a number typed outside them is
// brought back inside when the user leaves the editor.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The decimal separator numbers are read and written with: the program's (set at start-up
    // from LocaleDecimalSeparator).
    static char DecimalSeparator();
    // The user's locale's decimal separator, or '.' where that is not a single plain character.
    static char LocaleDecimalSeparator();

    QString text() const;
    void setText(const QString& text);
    // The number the text holds; 0 for an empty or non-numeric text. A number beyond the range
    // of a double fails with a ConversionError naming the text.
    double value() const;

    void SetLimits(double minimum, double maximum);
    std::optional<double> Minimum() const { return m_minimum; }
    std::optional<double> Maximum() const { return m_maximum; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    double Clamped(double value) const;
    QString TextOf(double value) const;
    void BringInsideLimits();

    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
};
