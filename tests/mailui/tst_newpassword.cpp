// The new-password dialog of the mail settings: refusals of passwords that cannot be stored,
// the quality meter and how it is painted.
#include "common/fakedialoglayer.h"
#include "dialogs/dialogdriver.h"
#include "dialogs/qualitybar.h"
#include "mailui/newpassword.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using qv::PasswordDialog;
using qvtest::child;

// Each private slot is one test, and each slot ending in _data feeds rows to the slot of the same
// name, which reads them with QFETCH.
class TestNewPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds a password, whether the confirmation field is filled as well, and the start
    // of the expected refusal. In the emoji row, "key" takes the first three places, so the
    // refusal names character 4.
    void refusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("refusal"); // start of the message; empty: taken
        QTest::newRow("windows-1252 letters") << QStringLiteral("Pässwörd€…") << false << "";
        QTest::newRow("polish letter")
            << QStringLiteral("Łódź-2024") << false << "Character 1 of the password";
        QTest::newRow("emoji, confirmed")
            << QStringLiteral("key\U0001F511key") << true << "Character 4 of the password";
        // The rows with 64 and 65 characters fix the length limit on both sides: 64 is taken, 65
        // is refused.
        QTest::newRow("64 characters") << QString(64, QLatin1Char('x')) << false << "";
        QTest::newRow("65 characters")
            << QString(65, QLatin1Char('x')) << true << "The password is longer than 64 characters.";
    }
    void refusesWhatCannotBeStored()
    {
        QFETCH(QString, password);
        QFETCH(bool, confirm);
        QFETCH(QString, refusal);
        // fake keeps the messages the dialog would show in asked, so a refusal can be checked
        // without anyone clicking it away.
        qvtest::FakeDialogLayer fake;
        // result starts as "old" so the test can see that a refused or cancelled dialog leaves the
        // caller's string as it was.
        QString result = QStringLiteral("old");
        // The callback runs while the dialog is modal. If the dialog is still visible after OK,
        // the password was refused, and focus must be back in the password field. Cancel then
        // closes the dialog, so NewPassword returns instead of waiting for ever.
        qvtest::whenModal([&](QWidget *w) {
            child<QLineEdit>(w, QStringLiteral("edPassword"))->setText(password);
            if (confirm)
                child<QLineEdit>(w, QStringLiteral("edConfirm"))->setText(password);
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
            if (w->isVisible()) {
                QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, QStringLiteral("edPassword")));
                child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
            }
        });
        // The last argument is the minimum length of 8. Without confirmation it only moves the
        // meter, so the short rows are judged by characters and length alone.
        const bool ok =
            NewPassword(nullptr, QStringLiteral("E-Mail configuration"), result, confirm, false, 8);
        // A row with an empty refusal must succeed and hand back exactly the typed password; every
        // other row must leave "old".
        QCOMPARE(ok, refusal.isEmpty());
        QCOMPARE(result, ok ? password : QStringLiteral("old"));
        if (refusal.isEmpty()) {
            QVERIFY(fake.asked.isEmpty());
        } else {
            // A refusal must come as exactly one message. QVERIFY2 prints the real text if its
            // start differs.
            QCOMPARE(fake.asked.size(), 1);
            QVERIFY2(fake.asked.first().text.startsWith(refusal), qPrintable(fake.asked.first().text));
        }
    }

    // For the SMTP login the minimum only moves the meter; the zip password must reach it.
    void minimumLengthOnlyWithConfirmation()
    {
        // check takes options, password and confirmation and returns the refusal text, or an empty
        // string when it accepts.
        const auto login = NewPasswordOptions(QStringLiteral("E-Mail configuration"), false, false, 8);
        QVERIFY(PasswordDialog::check(login, QStringLiteral("abc"), QString()).isEmpty());
        const auto zip = NewPasswordOptions(QStringLiteral("File encryption"), true, false, 8);
        QCOMPARE(PasswordDialog::check(zip, QStringLiteral("abc"), QStringLiteral("abc")),
                 QStringLiteral("Minimum length of password is 8 characters"));
        QCOMPARE(PasswordDialog::check(zip, QStringLiteral("abcdefgh"), QStringLiteral("abcdefgx")),
                 QStringLiteral("Passwords do not match!"));
        // With confirmation and a minimum of 8, an empty password and confirmation still pass, so
        // the empty case escapes the length rule.
        QVERIFY(PasswordDialog::check(zip, QString(), QString()).isEmpty());
    }

    // shown is the expected meter value. "X9!k" has 4 characters, so with a minimum of 8 it shows
    // 0 despite its mix, and without a minimum it must show more than 0.
    void meterShowsZeroBelowTheMinimum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("shown");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("reference") << "Password1" << 8 << 41;
        QTest::newRow("strong but short") << "X9!k" << 8 << 0;
        QTest::newRow("same, no minimum") << "X9!k" << 0 << -1; // -1: whatever the quality is, above 0
    }
    void meterShowsZeroBelowTheMinimum()
    {
        QFETCH(QString, text);
        QFETCH(int, minLength);
        QFETCH(int, shown);
        PasswordDialog d;
        d.setUp(NewPasswordOptions(QStringLiteral("t"), false, false, minLength), QString());
        auto *bar = child<qv::QualityBar>(&d, QStringLiteral("pbQuality"));
        QVERIFY(bar);
        // keyClicks types one character at a time, so the meter is updated as it would be while a
        // user types.
        QTest::keyClicks(child<QLineEdit>(&d, QStringLiteral("edPassword")), text);
        if (shown >= 0)
            QCOMPARE(bar->value(), shown);
        else
            QVERIFY(bar->value() > 0);
    }

    // Red on the left, green on the right, and past the value the window's own colour.
    void barIsPaintedAsAGradient()
    {
        // The bar is 200 pixels wide, so the value 50 fills up to about x=100. Pixel 90 lies
        // inside the fill, and pixel 180 lies past it.
        qv::QualityBar bar;
        bar.resize(200, 20);
        bar.setValue(50);
        const QImage half = bar.grab().toImage();
        const QColor left = half.pixelColor(3, 3);
        QVERIFY2(left.red() > 180 && left.green() < 80, qPrintable(left.name()));
        const QColor past = half.pixelColor(180, 3);
        QCOMPARE(past, bar.palette().color(QPalette::Window));
        const QColor middle = half.pixelColor(90, 3); // before 50 %, near yellow
        QVERIFY2(middle.red() > 180 && middle.green() > 150, qPrintable(middle.name()));

        bar.setValue(100);
        const QImage full = bar.grab().toImage();
        const QColor right = full.pixelColor(196, 3);
        QVERIFY2(right.green() > 140 && right.red() < 60, qPrintable(right.name()));
        // The pixel at x=3 is the same at 50 and at 100, so the gradient spans the whole width and
        // is not squeezed into the filled part.
        QCOMPARE(full.pixelColor(3, 3), left); // the colours do not move with the value

        bar.setValue(0);
        // At 0 nothing is filled, so even the leftmost pixel has the window colour.
        QCOMPARE(bar.grab().toImage().pixelColor(3, 3), bar.palette().color(QPalette::Window));
        QCOMPARE(bar.text(), QStringLiteral("0%"));
    }

    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_newpassword writeScreenshot
    void writeScreenshot()
    {
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        // Without the variable the test is skipped, so normal runs write no files.
        if (dir.isEmpty())
            QSKIP("set QV_SCREENSHOT_DIR to write docs/screenshots/mail-password.png");
        PasswordDialog d;
        d.setUp(NewPasswordOptions(QStringLiteral("File encryption"), true, false, 0), QString());
        d.show();
        QTest::keyClicks(child<QLineEdit>(&d, QStringLiteral("edPassword")), QStringLiteral("Tr0ub4dor&3"));
        QTest::keyClicks(child<QLineEdit>(&d, QStringLiteral("edConfirm")), QStringLiteral("Tr0ub4dor&3"));
        // adjustSize and the short wait let layout and painting settle before grab, so the picture
        // shows the finished dialog.
        d.adjustSize();
        QTest::qWait(50);
        // mkpath also creates missing parent folders, and save fails if the folder does not exist.
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + QStringLiteral("/mail-password.png")));
    }
};

QTEST_MAIN(TestNewPassword)
#include "tst_newpassword.moc"
