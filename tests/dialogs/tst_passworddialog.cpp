/*
 * Tests the password dialog: toggling between hidden and shown text, the confirmation field,
 * minimum-length rules, the quality bar and translated texts. Modal runs are driven through
 * qvtest::whenModal, which acts on the dialog once it is shown. FakeDialogLayer records the
 * message boxes the dialog raises instead of showing them. PasswordDialog::check is the static
 * rule behind the OK button, so some cases call it directly.
 */
#include "common/fakedialoglayer.h"
#include "dialogdriver.h"
#include "dialogs/passworddialog.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using qv::PasswordDialog;
using qvtest::child;

class TestPasswordDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hiddenUntilShown()
    {
        PasswordDialog d;
        PasswordDialog::Options o;
        o.title = QStringLiteral("Mail");
        // setUp may be called again on the same dialog; the second call below hides the toggle.
        d.setUp(o, QStringLiteral("secret"));
        auto *edit = child<QLineEdit>(&d, QStringLiteral("edPassword"));
        // Without the confirm or quality options, the confirmation field and the quality bar stay
        // hidden. isVisibleTo is used because the dialog itself is never shown.
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QVERIFY(!child<QLineEdit>(&d, QStringLiteral("edConfirm"))->isVisibleTo(&d));
        QVERIFY(!child<QProgressBar>(&d, QStringLiteral("pbQuality"))->isVisibleTo(&d));
        child<QCheckBox>(&d, QStringLiteral("cbShow"))->setChecked(true);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        child<QCheckBox>(&d, QStringLiteral("cbShow"))->setChecked(false);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);

        o.showToggle = false;
        d.setUp(o, QString());
        QVERIFY(!child<QCheckBox>(&d, QStringLiteral("cbShow"))->isVisibleTo(&d));
    }

    void confirmationMustMatch_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Matching is case-sensitive. The minimum length applies only to a non-empty password, so
        // "empty allowed" passes with a minimum of 8. An empty confirmation never matches a filled
        // password.
        QTest::newRow("equal") << "Tr0ub4dor&3"
                               << "Tr0ub4dor&3" << 8 << "";
        QTest::newRow("differ") << "Tr0ub4dor&3"
                                << "Tr0ub4dor&4" << 0 << "Passwords do not match!";
        QTest::newRow("case differs") << "abc"
                                      << "ABC" << 0 << "Passwords do not match!";
        QTest::newRow("too short") << "abc"
                                   << "abc" << 8 << "Minimum length of password is 8 characters";
        QTest::newRow("empty allowed") << ""
                                       << "" << 8 << "";
        QTest::newRow("second empty") << "abcdefgh"
                                      << "" << 0 << "Passwords do not match!";
    }
    void confirmationMustMatch()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, minLength);
        QFETCH(QString, message);
        qvtest::FakeDialogLayer fake;
        PasswordDialog::Options o;
        o.title = QStringLiteral("File encryption");
        o.confirm = true;
        o.minLength = minLength;
        // Sentinel showing that getPassword leaves the output untouched when the dialog is
        // cancelled.
        QString password = QStringLiteral("unchanged");
        qvtest::whenModal([&](QWidget *w) {
            auto *edit = child<QLineEdit>(w, QStringLiteral("edPassword"));
            auto *confirm = child<QLineEdit>(w, QStringLiteral("edConfirm"));
            QVERIFY(confirm->isVisible());
            QCOMPARE(confirm->echoMode(), QLineEdit::Password);
            edit->clear();
            QTest::keyClicks(edit, first);
            confirm->clear();
            QTest::keyClicks(confirm, second);
            // On a refused OK the dialog shows its message and stays open, so the lambda must
            // cancel to let getPassword return.
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
            if (!message.isEmpty()) {
                // Refused: still open, the user gives up.
                QVERIFY(w->isVisible());
                child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
            }
        });
        const bool ok = PasswordDialog::getPassword(nullptr, o, password);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(password, ok ? first : QStringLiteral("unchanged"));
        // Accepted runs raise no message. Refused runs raise exactly one, titled with the dialog's
        // own title.
        if (message.isEmpty()) {
            QVERIFY(fake.asked.isEmpty());
        } else {
            QCOMPARE(fake.asked.size(), 1);
            QCOMPARE(fake.asked.first().title, QStringLiteral("File encryption"));
            QCOMPARE(fake.asked.first().text, message);
        }
    }

    void germanTexts()
    {
        // The language is switched back before any QCOMPARE. A failing comparison returns from the
        // test at once and would otherwise leave German active for the tests that follow.
        qv::SetTranslationLanguage(QStringLiteral("de"));
        PasswordDialog::Options o;
        o.confirm = true;
        o.minLength = 6;
        const QString mismatch =
            PasswordDialog::check(o, QStringLiteral("abcdefg"), QStringLiteral("abcdefG"));
        const QString tooShort = PasswordDialog::check(o, QStringLiteral("abc"), QStringLiteral("abc"));
        PasswordDialog d;
        d.setUp(o, QString());
        const QString label = child<QLabel>(&d, QStringLiteral("lbPassword"))->text();
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QCOMPARE(mismatch, QStringLiteral("Die Passwörter stimmen nicht überein!"));
        QCOMPARE(tooShort, QStringLiteral("Das Passwort muss mindestens 6 Zeichen lang sein"));
        QCOMPARE(label, QStringLiteral("Passwort eingeben:"));
    }

    void qualityBarFollowsTheText()
    {
        PasswordDialog d;
        PasswordDialog::Options o;
        o.minLength = 4;
        o.enforceMinLength = false;
        // 30 per character: three characters would give 90, but the bar shows 0 while the text is
        // below the minimum of 4; four characters give 120, shown as 100.
        o.quality = [](const QString &text) { return int(text.size()) * 30; };
        d.setUp(o, QString());
        auto *bar = child<QProgressBar>(&d, QStringLiteral("pbQuality"));
        QVERIFY(bar->isVisibleTo(&d));
        auto *edit = child<QLineEdit>(&d, QStringLiteral("edPassword"));
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(bar->value(), 0); // shorter than the minimum
        QTest::keyClicks(edit, QStringLiteral("d"));
        QCOMPARE(bar->value(), 100); // 120 limited to 100
        // The minimum only feeds the bar here, so a short password is taken.
        QVERIFY(PasswordDialog::check(o, QStringLiteral("ab"), QString()).isEmpty());
    }
};

QTEST_MAIN(TestPasswordDialog)
#include "tst_passworddialog.moc"
