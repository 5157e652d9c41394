// The settings window's test mail sent for real: progress window, outcome, trusting a certificate.
#include "mail/smtppeer.h"
#include "mail/smtptrust.h"
#include "mailui/maildeliverystatus.h"
#include "mailui/mailsendtester.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// These cases talk to a real SMTP peer that SmtpPeer starts from a script, so the test mail goes
// through the network code. m_tmp holds the redirected configuration and the protocol logs.
class TestMailSendTester : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    // The settings point at localhost on the peer's port. The second recipient carries a '*' mark,
    // yet deliveredWithProgress expects both addresses in the outcome text without it.
    TMailData settings(int port) const
    {
        TMailData data;
        data.SMTP = u"localhost"_s;
        data.Port = port;
        data.Username = u"u"_s;
        data.Sender = u"box@example.test"_s;
        data.Recipients = u"a@example.test,*b@example.test"_s;
        return data;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Set before any case runs, so configuration that the code under test stores under the XDG
        // config location goes into the temporary folder, not the user's.
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath(u"config"_s).toUtf8());
    }

    void deliveredWithProgress()
    {
        // A port of 0 or less means the peer did not start; Error() then explains why.
        SmtpPeer server(u"smtpserver.py"_s, {});
        QVERIFY2(server.Port() > 0, qPrintable(server.Error()));
        TMailSendTester tester;
        tester.SetLogFile(m_tmp.filePath(u"QvSmtp.log"_s));
        QWidget parent;
        bool progressShown = false;
        // The timer fires every millisecond while test() runs its own event loop. The flag stays
        // true once a child named MailTestProgress has been seen under parent.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            progressShown = progressShown || parent.findChild<QWidget *>(u"MailTestProgress"_s) != nullptr;
        });
        probe.start(1);
        // test() returns only when the exchange ends, so the probe must have run during it for
        // progressShown to be set.
        const MailTestOutcome outcome = tester.test(settings(server.Port()), &parent);
        QCOMPARE(outcome.result, MailTestOutcome::Delivered);
        QVERIFY(progressShown);
        QCOMPARE(outcome.text, u"Mail notifications were sent to:\na@example.test, b@example.test"_s);
        QCOMPARE(outcome.logFile, m_tmp.filePath(u"QvSmtp.log"_s));
        QVERIFY(QFileInfo(outcome.logFile).size() > 0);
        QVERIFY(!outcome.certificateError);
    }

    // No server is needed: the outcome is built by hand. trustCertificate stores the fingerprint
    // under host and port, and Find reads it back from the mailer's trust file.
    void refusedCertificateCanBeTrusted()
    {
        MailTestOutcome outcome;
        outcome.certificateError = true;
        outcome.host = u"mail.example.test"_s;
        outcome.port = 587;
        outcome.fingerprint = QString(64, u'A');
        TMailSendTester tester;
        QString error;
        QVERIFY2(tester.trustCertificate(outcome, &error), qPrintable(error));
        QCOMPARE(SmtpTrust::Find(tester.Mailer().Tls().TrustIni, u"mail.example.test"_s, 587),
                 QString(64, u'A'));
    }

    // A refused recipient, as the user sees it: the status and the protocol log in the viewer.
    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_mailsendtester
    void refusedRecipientAndItsLog()
    {
        SmtpPeer server(u"smtpserver.py"_s, {u"--refuse"_s, u"nobody@example.test"_s});
        QVERIFY2(server.Port() > 0, qPrintable(server.Error()));
        TMailSendTester tester;
        tester.SetLogFile(m_tmp.filePath(u"refused.log"_s));
        TMailData data = settings(server.Port());
        data.Recipients = u"anna@example.test,nobody@example.test"_s;
        const MailTestOutcome outcome = tester.test(data, nullptr);
        QCOMPARE(outcome.result, MailTestOutcome::Failed);
        QCOMPARE(outcome.text, u"Error during mail delivery (SMTP: localhost:%1)\n"
                               u" - Could not deliver mail to nobody@example.test!"_s.arg(server.Port()));
        // An empty Message() means the peer accepted no mail at all, so one refused recipient also
        // stops delivery to anna.
        QVERIFY(server.Message().isEmpty());

        MailDeliveryStatusDialog status;
        status.setUp(MailDeliveryStatusDialog::optionsFor(outcome, &tester));
        status.show();
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        QString shownLog;
        // The single shot fires while click() is inside the viewer's modal loop. Closing the
        // viewer lets click() return. If no modal widget is found, shownLog stays empty and the
        // check below fails.
        QTimer::singleShot(300, [&] {
            QWidget *viewer = QApplication::activeModalWidget();
            if (!viewer)
                return;
            shownLog = viewer->windowTitle();
            if (!dir.isEmpty()) {
                // Resizing only matters for the screenshot; the title check does not depend on it.
                viewer->resize(880, 420);
                QTest::qWait(100);
                viewer->grab().save(dir + u"/mail-protocol-log.png"_s);
            }
            viewer->close();
        });
        status.findChild<QPushButton *>(u"btnShowLog"_s)->click();
        QVERIFY2(shownLog.contains(u"SMTP communication log"_s), qPrintable(shownLog));
    }
};

// QTEST_MAIN runs each private slot in order with an application object. The moc include builds
// the meta-object code for the class in this file.
QTEST_MAIN(TestMailSendTester)
#include "tst_mailsendtester.moc"
