// "Mail delivery status": icon and text, the log buttons, the width rule and the trust button.
#include "common/fakedialoglayer.h"
#include "dialogs/dialogdriver.h"
#include "dialogs/showtextdialog.h"
#include "mailui/maildeliverystatus.h"
#include "mailui/mailtester.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using qvtest::child;

// Each private slot runs as one test case in declaration order. m_dir is shared by all of them, so
// every writeLog call reuses the same file in one temporary folder, which QTemporaryDir removes
// when the test object is destroyed.
class TestMailDeliveryStatus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString writeLog()
    {
        // WriteOnly truncates, so each call leaves exactly the two transcript lines, whatever an
        // earlier case left in the file.
        const QString name = m_dir.filePath(QStringLiteral("QvSmtp.log"));
        QFile f(name);
        // The path is returned even if opening fails; a later check that expects the log file to
        // exist then fails, not this helper.
        if (f.open(QIODevice::WriteOnly))
            f.write("S: 220 mail.example.com ESMTP\r\nC: EHLO Quorvane\r\n");
        return name;
    }

private Q_SLOTS:
    // One row per outcome. Only the "certificate refused" row, a failure with certificateError
    // set, expects the trust button. Every row expects an icon.
    void showsTheOutcome_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("trust");
        QTest::newRow("delivered") << int(MailTestOutcome::Delivered) << false << true << false;
        QTest::newRow("failed") << int(MailTestOutcome::Failed) << false << true << false;
        QTest::newRow("certificate refused") << int(MailTestOutcome::Failed) << true << true << true;
    }
    void showsTheOutcome()
    {
        QFETCH(int, result);
        QFETCH(bool, certificate);
        QFETCH(bool, icon);
        QFETCH(bool, trust);
        MailTestOutcome outcome;
        outcome.result = MailTestOutcome::Result(result);
        outcome.text = QStringLiteral("Mail notifications were sent to:\nanna@example.com");
        outcome.certificateError = certificate;
        outcome.host = QStringLiteral("mail.example.com");
        outcome.port = 465;
        // optionsFor gets no tester here, and only the icon choice is checked against it:
        // Delivered maps to InformationIcon, any other result to ErrorIcon.
        const auto o = MailDeliveryStatusDialog::optionsFor(outcome, nullptr);
        QCOMPARE(o.icon, result == MailTestOutcome::Delivered ? MailDeliveryStatusDialog::InformationIcon
                                                              : MailDeliveryStatusDialog::ErrorIcon);
        MailDeliveryStatusDialog d;
        // Only the certificate row gets a trust callback on its copy of the options. That row is
        // also the only one expecting btnTrust to be visible.
        auto opts = o;
        if (certificate)
            opts.trust = [](QString *) { return true; };
        d.setUp(opts);
        QCOMPARE(d.windowTitle(), QStringLiteral("Mail delivery status"));
        QCOMPARE(child<QLabel>(&d, QStringLiteral("lbText"))->text(), outcome.text);
        // isVisibleTo(&d) asks whether the label would be shown with the dialog, so these checks
        // work without ever showing the window.
        QCOMPARE(child<QLabel>(&d, QStringLiteral("imgIcon"))->isVisibleTo(&d), icon);
        QVERIFY(!child<QLabel>(&d, QStringLiteral("imgIcon"))->pixmap().isNull());
        QCOMPARE(child<QPushButton>(&d, QStringLiteral("btnTrust"))->isVisibleTo(&d), trust);
        QCOMPARE(child<QGroupBox>(&d, QStringLiteral("gbLog"))->title(),
                 QStringLiteral("SMTP communication log"));
        // No log file: nothing to show or delete.
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnShowLog"))->isEnabled());
        // The options from optionsFor carry no log file here, so both log buttons must be
        // disabled.
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnDeleteLog"))->isEnabled());

        // setUp is called a second time on the same dialog. Default options with only a text must
        // hide the icon, so setUp does not keep the icon state of the earlier call.
        MailDeliveryStatusDialog::Options plain;
        plain.text = QStringLiteral("x");
        d.setUp(plain);
        QVERIFY(!child<QLabel>(&d, QStringLiteral("imgIcon"))->isVisibleTo(&d));
    }

    // FakeDialogLayer records every question in asked and answers from messageAnswers. With the
    // list empty the question gets its default answer, which must not run the trust callback.
    void trustAsksWithNoAsDefault()
    {
        qvtest::FakeDialogLayer fake;
        int calls = 0;
        MailDeliveryStatusDialog::Options o;
        o.text = QStringLiteral("Error during mail delivery (SMTP: mail.example.com:465)");
        o.host = QStringLiteral("mail.example.com:465");
        // Sixty-four 'B' characters make the fingerprint easy to find in the question text.
        o.fingerprint = QString(64, QLatin1Char('B'));
        o.trust = [&](QString *) {
            ++calls;
            return true;
        };
        MailDeliveryStatusDialog d;
        d.setUp(o);
        auto *trust = child<QPushButton>(&d, QStringLiteral("btnTrust"));
        trust->click(); // the default answer: No
        QCOMPARE(calls, 0);
        QVERIFY(fake.asked.last().text.contains(o.fingerprint));
        QVERIFY(fake.asked.last().text.contains(o.host));
        // With Yes queued the callback runs once, and the button is disabled afterwards so the
        // same certificate cannot be trusted twice.
        fake.messageAnswers = {qv::DialogLayer::ResultYes};
        trust->click();
        QCOMPARE(calls, 1);
        QVERIFY(!trust->isEnabled());

        // A failure is said, and the button stays.
        o.trust = [](QString *error) {
            *error = QStringLiteral("Cannot write Quorvane.ini");
            return false;
        };
        // The button pointer fetched earlier is still clicked here. setUp must keep the same
        // btnTrust widget and enable it again, or this click would do nothing.
        d.setUp(o);
        fake.messageAnswers = {qv::DialogLayer::ResultYes};
        trust->click();
        // The error string written by the callback is shown as the message, word for word.
        QCOMPARE(fake.asked.last().text, QStringLiteral("Cannot write Quorvane.ini"));
        QVERIFY(trust->isEnabled());
    }

    // The first click is answered No and the file must survive. Only the Yes answer deletes it,
    // and then both log buttons turn off because there is nothing left to show.
    void deleteAsksFirst()
    {
        qvtest::FakeDialogLayer fake;
        const QString log = writeLog();
        MailDeliveryStatusDialog d;
        MailDeliveryStatusDialog::Options o;
        o.text = QStringLiteral("t");
        o.logFile = log;
        d.setUp(o);
        auto *del = child<QPushButton>(&d, QStringLiteral("btnDeleteLog"));
        QVERIFY(del->isEnabled());
        fake.messageAnswers = {qv::DialogLayer::ResultNo};
        del->click();
        // The question quotes the full path that writeLog returned.
        QCOMPARE(fake.asked.last().text, QStringLiteral("Delete log file \"%1\"?").arg(log));
        QVERIFY(QFile::exists(log));
        fake.messageAnswers = {qv::DialogLayer::ResultYes};
        del->click();
        QVERIFY(!QFile::exists(log));
        QVERIFY(!del->isEnabled());
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnShowLog"))->isEnabled());
    }

    // The viewer is modal, so click() returns only after the whenModal handler closes it. shown
    // stays empty if the modal window is not a TShowTextDialog, and the comparison then fails.
    void showOpensTheViewer()
    {
        const QString log = writeLog();
        MailDeliveryStatusDialog d;
        MailDeliveryStatusDialog::Options o;
        o.text = QStringLiteral("t");
        o.logFile = log;
        d.setUp(o);
        QString shown;
        qvtest::whenModal([&](QWidget *w) {
            if (auto *viewer = qobject_cast<TShowTextDialog *>(w))
                shown = viewer->textName();
            w->close();
        });
        child<QPushButton>(&d, QStringLiteral("btnShowLog"))->click();
        QCOMPARE(shown, log);
    }

    // widthFor takes the widest line of the text, adds a tenth of it (integer division) and the
    // extra margin, then caps the result at the maximum. The second line " - short" is narrower,
    // so the first line decides.
    void widthFollowsTheText()
    {
        const QFontMetrics fm(QApplication::font());
        const QString text =
            QStringLiteral("Error during mail delivery (SMTP: mail.example.com:25)\n - short");
        const int line =
            fm.horizontalAdvance(QStringLiteral("Error during mail delivery (SMTP: mail.example.com:25)"));
        QCOMPARE(MailDeliveryStatusDialog::widthFor(text, fm, 40, 5000), line + line / 10 + 40);
        // Any first line wider than about 236 pixels yields more than 300 with the margin, so the
        // 300 cap wins.
        QCOMPARE(MailDeliveryStatusDialog::widthFor(text, fm, 40, 300), 300);

        // A long line makes the window as wide as the screen, not wider.
        MailDeliveryStatusDialog d;
        MailDeliveryStatusDialog::Options o;
        // Two hundred copies of "word " make one line far wider than any screen, so the width must
        // be clamped to the available screen width.
        o.text = QStringLiteral("Error during mail delivery (SMTP: x:25)\n - ") +
                 QStringLiteral("word ").repeated(200);
        o.icon = MailDeliveryStatusDialog::ErrorIcon;
        d.setUp(o);
        // availableGeometry leaves out areas such as task bars. The dialog must match that width
        // exactly, not the full screen.
        const int screen = d.screen()->availableGeometry().width();
        QCOMPARE(d.width(), screen);
        o.text = QStringLiteral("Mail notifications were sent to:\nanna@example.com");
        d.setUp(o);
        // A short text gives a narrower window, but never narrower than its longest line.
        QVERIFY(d.width() < screen);
        QVERIFY(d.width() >= fm.horizontalAdvance(QStringLiteral("Mail notifications were sent to:")));
    }

    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_maildeliverystatus writeScreenshot
    void writeScreenshot()
    {
        // The case writes an image only when the variable names a folder; otherwise QSKIP ends it
        // as skipped, not failed.
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set QV_SCREENSHOT_DIR to write docs/screenshots/mail-delivery-status.png");
        MailDeliveryStatusDialog d;
        MailDeliveryStatusDialog::Options o;
        o.text = QStringLiteral("Error during mail delivery (SMTP: smtp.example.com:587)\n"
                                " - Could not deliver mail to nobody@example.com!");
        o.icon = MailDeliveryStatusDialog::ErrorIcon;
        o.logFile = writeLog();
        d.setUp(o);
        d.show();
        // The short wait lets the shown dialog lay out and paint before grab() copies it.
        QTest::qWait(50);
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + QStringLiteral("/mail-delivery-status.png")));
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMailDeliveryStatus)
#include "tst_maildeliverystatus.moc"
