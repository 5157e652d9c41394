/*
 * Tests FixedFontDialog's size range and monospaced family list, clamping of out-of-range sizes,
 * and a full getFont run through accept and cancel. It also checks that FindDialog's findNext
 * signal carries the typed text and flags matching the checkbox and direction controls. whenModal
 * scripts the modal runs by polling for the active modal widget, then acting on it.
 */
#include "dialogdriver.h"
#include "dialogs/finddialog.h"
#include "dialogs/fixedfontdialog.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using namespace qvtest;

class TestFixedFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offersFixedPitchFontsFromSixToTwentyFourPoints()
    {
        qv::FixedFontDialog d;
        auto *size = child<QSpinBox>(&d, QStringLiteral("speSize"));
        QCOMPARE(size->minimum(), 6);
        QCOMPARE(size->maximum(), 24);
        auto *family = child<QFontComboBox>(&d, QStringLiteral("cbxFamily"));
        QCOMPARE(family->fontFilters(), QFontComboBox::MonospacedFonts);
        // The machine needs at least one monospaced family, and each family listed is checked
        // against the font database.
        QVERIFY(family->count() > 0);
        for (int i = 0; i < family->count(); ++i)
            QVERIFY2(QFontDatabase::isFixedPitch(family->itemText(i)), qPrintable(family->itemText(i)));
    }

    void sizesOutsideTheRangeAreBounded_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("expected");
        // 3 rises to the minimum of 6, and 40 falls to the maximum of 24.
        QTest::newRow("too small") << 3 << 6;
        QTest::newRow("inside") << 11 << 11;
        QTest::newRow("too large") << 40 << 24;
    }
    void sizesOutsideTheRangeAreBounded()
    {
        QFETCH(int, given);
        QFETCH(int, expected);
        qv::FixedFontDialog d;
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPointSize(given);
        d.setCurrentFont(f);
        QCOMPARE(d.currentFont().pointSize(), expected);
    }

    void returnsTheChosenFontOnOk()
    {
        // Registered before getFont, because getFont blocks until the dialog closes.
        whenModal([](QWidget *w) {
            child<QSpinBox>(w, QStringLiteral("speSize"))->setValue(14);
            child<QCheckBox>(w, QStringLiteral("cbBold"))->setChecked(true);
            QMetaObject::invokeMethod(w, "accept");
        });
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(9);
        QVERIFY(qv::FixedFontDialog::getFont(nullptr, QString(), &font));
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.bold());
        whenModal([](QWidget *w) { QMetaObject::invokeMethod(w, "reject"); });
        QVERIFY(!qv::FixedFontDialog::getFont(nullptr, QString(), &font));
        // After cancel, the font keeps the 14 points from the accepted run.
        QCOMPARE(font.pointSize(), 14);
    }

    void findDialogAsksForTheNextMatch()
    {
        qv::FindDialog d;
        QSignalSpy spy(&d, &qv::FindDialog::findNext);
        child<QLineEdit>(&d, QStringLiteral("edFind"))->setText(QStringLiteral("disk full"));
        child<QCheckBox>(&d, QStringLiteral("cbCase"))->setChecked(true);
        child<QRadioButton>(&d, QStringLiteral("rbUp"))->setChecked(true);
        child<QPushButton>(&d, QStringLiteral("btnFindNext"))->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).toString(), QStringLiteral("disk full"));
        // The second argument carries the flags: rbUp maps to FindBackward and cbCase to
        // FindCaseSensitively, while whole words stays unset.
        const auto flags = spy.first().at(1).value<QTextDocument::FindFlags>();
        QVERIFY(flags & QTextDocument::FindCaseSensitively);
        QVERIFY(flags & QTextDocument::FindBackward);
        QVERIFY(!(flags & QTextDocument::FindWholeWords));
    }
};

QTEST_MAIN(TestFixedFontDialog)
#include "tst_fixedfontdialog.moc"
