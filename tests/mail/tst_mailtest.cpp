/*
 * Checks the mail settings rules without any network. CheckMailSettings reports one field and its
 * message, and mfNone with an empty message means the settings are usable. MailSenderFor chooses
 * the sender name and address, PrepareMailer copies the settings into a TmMailer, and
 * MailResultText builds the report shown after a send. Each slot fills a TMailData by hand and
 * compares the results directly.
 */
#include "foundation/translate.h"
#include "mail/mailtest.h"

#include <QtTest>

class TestMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the five settings and the expected field and message. Rows expecting mfNone
    // carry an empty message.
    void checks_data()
    {
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << "mail.example.org"
                                  << "me"
                                  << "a@example.org"
                                  << "me@example.org"
                                  << "" << int(mfNone) << "";
        // A Sender that is only a display name is accepted when ReplyTo holds an address.
        QTest::newRow("reply address suffices") << "mail.example.org"
                                                << "me"
                                                << "a@example.org"
                                                << "Backup"
                                                << "me@example.org" << int(mfNone) << "";
        // A server given as a single blank counts as missing.
        QTest::newRow("no server") << " "
                                   << "me"
                                   << "a@example.org"
                                   << "me@example.org"
                                   << "" << int(mfServer) << "Please specify an SMTP server!";
        QTest::newRow("no user") << "mail.example.org"
                                 << ""
                                 << "a@example.org"
                                 << "me@example.org"
                                 << "" << int(mfUser) << "Please specify a user name!";
        // A "*" recipient still counts as listed, so the check passes.
        QTest::newRow("switched-off recipient still listed") << "mail.example.org"
                                                             << "me"
                                                             << "*a@example.org"
                                                             << "me@example.org"
                                                             << "" << int(mfNone) << "";
        // Blanks around a comma leave no recipient at all.
        QTest::newRow("no recipient") << "mail.example.org"
                                      << "me"
                                      << " , "
                                      << "me@example.org"
                                      << "" << int(mfRecipients) << "Please specify at least one recipient!";
        // With a display-name Sender, a ReplyTo that is not an address leaves nothing to reply to.
        QTest::newRow("no address to reply to")
            << "mail.example.org"
            << "me"
            << "a@example.org"
            << "Backup"
            << "nobody" << int(mfReplyTo) << "Please specify a valid reply address!";
    }
    void checks()
    {
        QFETCH(QString, smtp);
        QFETCH(QString, user);
        QFETCH(QString, recipients);
        QFETCH(QString, sender);
        QFETCH(QString, replyTo);
        QFETCH(int, field);
        QFETCH(QString, message);
        TMailData data;
        data.SMTP = smtp;
        data.Username = user;
        data.Recipients = recipients;
        data.Sender = sender;
        data.ReplyTo = replyTo;
        const TMailCheck check = CheckMailSettings(data);
        // Field is compared as int, because the data rows hold it as int.
        QCOMPARE(int(check.Field), field);
        QCOMPARE(check.Message, message);
    }

    // When Sender is a display name, the address comes from ReplyTo. When Sender is an address, it
    // is used together with a fixed display name.
    void senderRule()
    {
        TMailData data;
        data.Sender = QStringLiteral("Backup at home");
        data.ReplyTo = QStringLiteral("me@example.org");
        QCOMPARE(MailSenderFor(data),
                 TMailAddress(QStringLiteral("Backup at home"), QStringLiteral("me@example.org")));
        data.Sender = QStringLiteral("box@example.org");
        QCOMPARE(MailSenderFor(data),
                 TMailAddress(QStringLiteral("Quorvane"), QStringLiteral("box@example.org")));
    }

    // Every listed recipient gets the test mail, whatever its mark; the headers are exactly these.
    void preparedMailer()
    {
        TMailData data;
        data.SMTP = QStringLiteral("mail.example.org");
        data.Port = 587;
        data.Username = QStringLiteral("me");
        data.Password = QStringLiteral("secret");
        data.SecureMode = 2;
        data.Sender = QStringLiteral("box@example.org");
        data.Recipients = QStringLiteral("a@example.org,#b@example.org,*c@example.org");
        TmMailer mailer;
        // Attachments set before PrepareMailer must be gone afterwards, as checked below.
        mailer.SetAttachments({QStringLiteral("/etc/hostname")});
        QStringList all;
        // Collects every address with its mark stripped, so all three recipients are handed to
        // PrepareMailer.
        for (const TMailRecipient &r : ParseRecipients(data.Recipients))
            all.append(r.Address);
        PrepareMailer(mailer, data, all);
        QCOMPARE(mailer.Recipients().size(), 3);
        QCOMPARE(mailer.Recipients().at(2).Address, QStringLiteral("c@example.org"));
        // SecureMode 2 maps to stRequired.
        QCOMPARE(mailer.SecureTransfer(), stRequired);
        QCOMPARE(mailer.HeloName(), QStringLiteral("Quorvane"));
        QCOMPARE(mailer.Port(), 587);
        QVERIFY(mailer.Attachments().isEmpty());
        const auto headers = mailer.ExtraHeaders();
        // Exactly three extra headers, in this order. Reply-To is present with an empty value
        // because data.ReplyTo was left unset.
        QCOMPARE(headers.size(), 3);
        QCOMPARE(headers.at(0).first, QStringLiteral("User-Agent"));
        QCOMPARE(headers.at(1), qMakePair(QStringLiteral("Sender"), QStringLiteral("box@example.org")));
        QCOMPARE(headers.at(2), qMakePair(QStringLiteral("Reply-To"), QString()));
    }

    // Success lists the addresses joined by ", ". Failure names host:port and adds one " - " line
    // per error, in the order given.
    void resultTexts()
    {
        const QStringList to{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
        QCOMPARE(MailResultText(true, QStringLiteral("mx"), 25, to, {}),
                 QStringLiteral("Mail notifications were sent to:\na@example.org, b@example.org"));
        const TSendErrors errors{{seFailedRecipient, QStringLiteral("b@example.org")},
                                 {seSmtp, QStringLiteral("Authentication Failed: 535 no")}};
        QCOMPARE(MailResultText(false, QStringLiteral("mx"), 587, to, errors),
                 QStringLiteral("Error during mail delivery (SMTP: mx:587)\n"
                                " - Could not deliver mail to b@example.org!\n"
                                " - Authentication Failed: 535 no"));
        // Only the fixed prefix is checked; the date format after it is not.
        QVERIFY(MailTestSubject(QDateTime(QDate(2026, 12, 13), QTime(9, 5)))
                    .startsWith(QStringLiteral("Quorvane: Mail delivery test on ")));
    }
};

QTEST_GUILESS_MAIN(TestMailTest)
#include "tst_mailtest.moc"
