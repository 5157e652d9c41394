/*
 * Implements the integer spin box's typing rules. validate accepts ASCII digits with an optional
 * leading minus. It marks an out-of-range number as Intermediate, so typing can go on. When
 * editing ends on such text, fixup rewrites it through clampText to the nearest bound, or to the
 * current value when nothing usable is left.
 */
#include "numericedit.h"

#include <QLineEdit>

#include <algorithm>

namespace qv {

NumericEdit::NumericEdit(QWidget *parent) : NumericEdit(0, 99, 1, parent) {}

NumericEdit::NumericEdit(int minimum, int maximum, int step, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccelerated(true);
}

// Example: clampText("99999999999999999999", 0, 99, 5) overflows toLongLong, is all digits and has
// no minus, so it gives 99. Both "-" and "--5" give 5.
int NumericEdit::clampText(const QString &text, int minimum, int maximum, int fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return fallback;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) {
        // Too many digits for any integer: the sign tells which bound is meant.
        const bool digits = std::all_of(t.begin() + (t.startsWith(QLatin1Char('-')) ? 1 : 0), t.end(),
                                        [](QChar c) { return c.isDigit(); });
        if (!digits)
            return fallback;
        return t.startsWith(QLatin1Char('-')) ? minimum : maximum;
    }
    // The clamp runs in 64 bits before narrowing to int, so 5000000000 with a maximum of 99 gives
    // 99 instead of a wrapped value.
    return int(std::clamp<qlonglong>(v, minimum, maximum));
}

QValidator::State NumericEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    const QString t = input.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    const bool negative = t.startsWith(QLatin1Char('-'));
    // A minus can never lead to an accepted value when the range has no negatives, so it is
    // refused at once.
    if (negative && minimum() >= 0)
        return QValidator::Invalid;
    const QStringView digits = QStringView(t).mid(negative ? 1 : 0);
    // A lone minus stays Intermediate, so a negative number can still be typed.
    if (digits.isEmpty())
        return QValidator::Intermediate;
    // Only ASCII digits: other scripts' digits would read as numbers elsewhere.
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QValidator::Invalid;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Digit text that overflows 64 bits fails toLongLong and stays Intermediate, which leaves it
    // for fixup to map to a bound.
    return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumericEdit::fixup(QString &input) const
{
    // The current value is the fallback, so empty or unusable text restores it.
    input = QString::number(clampText(input, minimum(), maximum(), value()));
}

} // namespace qv
