#pragma once

#include <QSpinBox>

namespace qv {

// An integer field with a range and a step. Anything but digits (and a leading minus
// when the range allows negatives) is refused as it is typed; a number outside the
// range may be typed but is clamped to the nearest bound when editing ends. Up/Down
// (and the wheel) step by step(), Page Up/Down by ten steps, always within the range.
class NumericEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);
    NumericEdit(int minimum, int maximum, int step = 1, QWidget *parent = nullptr);

    int step() const { return singleStep(); }
    void setStep(int step) { setSingleStep(step); }

    // The typed number clamped to the range; `fallback` when nothing usable is typed.
    static int clampText(const QString &text, int minimum, int maximum, int fallback);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

} // namespace qv
