/*
 * Tests a bounded integer entry widget by driving its inner line edit with simulated keys. It
 * covers which typed characters are accepted, clamping when editing finishes, arrow and page
 * stepping, and the static clampText parser. Each typing row sets a start value, replaces the
 * field's text and presses Return. Return must emit editingFinished exactly once and rewrite the
 * field with the clamped value.
 */
#include "dialogs/numericedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using qv::NumericEdit;

namespace {

// Reaches the widget's embedded line edit. The tests rely on it being the only QLineEdit child,
// because findChild returns the first match.
QLineEdit *field(NumericEdit &edit)
{
    return edit.findChild<QLineEdit *>();
}

// Types into the field as a user would, replacing its text, and ends with Enter.
void typeText(NumericEdit &edit, const QString &text)
{
    // Selecting all first lets the single Backspace clear the field, so the typed text replaces
    // the start value instead of extending it.
    field(edit)->selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
}

} // namespace

class TestNumericEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTextIsFilteredAndClamped_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        // Columns are the range, the keystrokes, what the field shows before Return, and the value
        // after it. Out-of-range text stays visible while typing and is clamped only on Return:
        // "500" in 1..99 shows 500 and then becomes 99.
        QTest::newRow("in range") << 1 << 9999 << "365"
                                  << "365" << 365;
        QTest::newRow("letters refused") << 1 << 9999 << "1x2y"
                                         << "12" << 12;
        QTest::newRow("above clamps") << 1 << 99 << "500"
                                      << "500" << 99;
        QTest::newRow("below clamps") << 2 << 99 << "1"
                                      << "1" << 2;
        QTest::newRow("zero below") << 1 << 9999 << "0"
                                    << "0" << 1;
        // A minus sign is refused while the minimum is not negative, so "-5" in 0..10 arrives as
        // "5". In -50..50 the minus is accepted and -70 clamps to -50.
        QTest::newRow("minus refused") << 0 << 10 << "-5"
                                       << "5" << 5;
        QTest::newRow("negative range") << -50 << 50 << "-70"
                                        << "-70" << -50;
        // Digits far beyond the int range are still clamped to the maximum instead of being
        // rejected.
        QTest::newRow("huge") << 1 << 9999 << "99999999999999999999999"
                              << "99999999999999999999999" << 9999;
        QTest::newRow("decimal point refused") << 0 << 100 << "1.5"
                                               << "15" << 15;
    }
    void typedTextIsFilteredAndClamped()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, value);
        NumericEdit edit(minimum, maximum);
        // Starting at the minimum makes a clamped-low result indistinguishable from no change, so
        // the rows check the shown text as well.
        edit.setValue(minimum);
        QSignalSpy finished(&edit, &NumericEdit::editingFinished);
        typeText(edit, typed);
        QCOMPARE(field(edit)->text(), shown);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(edit.value(), value);
        QCOMPARE(field(edit)->text(), QString::number(value));
    }

    void emptyFieldKeepsTheValue()
    {
        NumericEdit edit(1, 99);
        edit.setValue(42);
        // Clearing the field and confirming restores the previous value 42 rather than clamping an
        // empty text.
        typeText(edit, QString());
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.value(), 42);
        QCOMPARE(field(edit)->text(), QStringLiteral("42"));
    }

    void keysStepWithinTheRange()
    {
        // The third argument is the step. From 90 in 2..99, Up gives 95; the next Up would give
        // 100, which clamps to 99; a third Up stays at 99. PageDown moves 50 here, from 99 to 49,
        // then -1 clamps to 2, and Down stays at 2. Only these four real changes emit
        // valueChanged.
        NumericEdit edit(2, 99, 5);
        QCOMPARE(edit.step(), 5);
        edit.setValue(90);
        QSignalSpy changed(&edit, &NumericEdit::valueChanged);
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.value(), 95);
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.value(), 99);
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.value(), 99);
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QCOMPARE(edit.value(), 49);
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QCOMPARE(edit.value(), 2);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.value(), 2);
        QCOMPARE(changed.size(), 4);
        // setValue clamps too: 1000 becomes the maximum 99.
        edit.setValue(1000);
        QCOMPARE(edit.value(), 99);
    }

    void clampText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // Rows use the range 1..99 with fallback 50. Blanks are trimmed, and text that is no
        // number (empty, a lone minus, letters) gives the fallback. Overlong digit strings clamp
        // by their sign, to 99 or to 1.
        QTest::newRow("number") << "17" << 17;
        QTest::newRow("blanks") << " 17 " << 17;
        QTest::newRow("above") << "1000" << 99;
        QTest::newRow("below") << "-3" << 1;
        QTest::newRow("empty") << "" << 50;
        QTest::newRow("minus only") << "-" << 50;
        QTest::newRow("text") << "abc" << 50;
        QTest::newRow("too long") << "123456789012345678901234567890" << 99;
        QTest::newRow("too long negative") << "-123456789012345678901234567890" << 1;
    }
    void clampText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(NumericEdit::clampText(text, 1, 99, 50), expected);
    }
};

QTEST_MAIN(TestNumericEdit)
#include "tst_numericedit.moc"
