/*
 * Checks how TMailData is read from and written to a mail section of an in-memory INI file, and
 * how the recipient-list helpers behave. readFrom parses literal text through ReadMailData. sample
 * supplies a fully filled record for the round-trip, key-order and refused-write tests. Together
 * the tests pin down the stored key names, the fallbacks for out-of-range or unreadable values,
 * and that passwords are only ever written in stored form.
 */
#include "foundation/meminifile.h"
#include "mail/maildata.h"
#include "mail/mailkeys.h"
#include "mail/storedpassword.h"

#include <QtTest>

namespace {

// The section name most tests read and write.
const QString kMail = QStringLiteral("Mail");

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *s : list)
        result.append(QString::fromUtf8(s));
    return result;
}

// Builds the INI from literal text, so each test can state its input as file content.
TMemIniFile iniFrom(const QString &text)
{
    TMemIniFile ini{QString()};
    ini.SetText(text);
    return ini;
}

TMailData readFrom(const QString &text)
{
    TMailData data;
    ReadMailData(iniFrom(text), kMail, data);
    return data;
}

// Every field is set away from its default, with a non-ASCII password, a comma inside an
// attachment path and all three recipient prefixes, so a round trip catches any field that gets
// lost.
TMailData sample()
{
    TMailData d;
    d.SMTP = QStringLiteral("smtp.example.org");
    d.Username = QStringLiteral("backup");
    d.Password = QStringLiteral("Grüße-€-42");
    d.Sender = QStringLiteral("Backup <backup@example.org>");
    d.ReplyTo = QStringLiteral("admin@example.org");
    d.Recipients = QStringLiteral("a@example.org,#b@example.org,*c@example.org");
    d.Subject = QStringLiteral("Backup %taskname% %date%");
    d.Attachments = {QStringLiteral("/home/u/notes, draft.txt"), QStringLiteral("/tmp/b.log")};
    d.CryptKey = QStringLiteral("zip secret");
    d.Port = 587;
    d.SecureMode = 2;
    d.LogMode = mmError;
    d.ZipMode = zmEncrypt;
    return d;
}

} // namespace

class TestMailData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A section with no keys and text with no section at all both read as a default TMailData,
    // whose port is 25.
    void cleared()
    {
        const TMailData d = readFrom(QStringLiteral("[Mail]\n"));
        QCOMPARE(d, TMailData());
        QCOMPARE(d.Port, 25);
        QCOMPARE(readFrom(QString()), TMailData());
    }

    void roundTrip()
    {
        TMemIniFile ini{QString()};
        QVERIFY(WriteMailData(ini, kMail, sample()));
        TMailData back;
        ReadMailData(ini, kMail, back);
        QCOMPARE(back, sample());
        // Passwords are never written as they are.
        const QString text = ini.GetLines().join(QLatin1Char('\n'));
        QVERIFY(!text.contains(QStringLiteral("Grüße")));
        QVERIFY(!text.contains(QStringLiteral("zip secret")));
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("Password"), QString()).size(), 105);
    }

    void keyOrder()
    {
        TMemIniFile ini{QString()};
        QVERIFY(WriteMailData(ini, kMail, sample()));
        // WriteMailData writes the keys in this fixed order. SecureMode, LogMode and ZipMode are
        // stored under UseTLS, AttachLog and AsZip, the crypt key under Encrypt, and attachments
        // are numbered from 0.
        QCOMPARE(ini.ReadSection(kMail),
                 names({"SMTP", "Port", "Username", "Password", "Sender", "ReplyTo", "Recipients", "Subject",
                        "UseTLS", "AttachLog", "AsZip", "Encrypt", "Attachment0", "Attachment1"}));
        // In sample both mmError and zmEncrypt are stored as 2.
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("UseTLS"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("AttachLog"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("AsZip"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("Port"), QString()), QStringLiteral("587"));
    }

    // The section is emptied where it stands: other sections keep their order, stale keys
    // (and the legacy SendLog) go.
    void sectionKeptInPlace()
    {
        TMemIniFile ini = iniFrom(QStringLiteral("[Unicode]\nEncoding=UTF-16LE\n[Global]\nSendMail=1\n"
                                                 "[Mail]\nSMTP=old\nSendLog=1\nAttachment7=/old\nCustom=x\n"
                                                 "[DirFilter]\nCount=0\n"));
        TMailData d;
        d.SMTP = QStringLiteral("new");
        // Only SMTP is set and every other field is default, so old keys such as Custom are
        // dropped rather than carried over.
        QVERIFY(WriteMailData(ini, kMail, d));
        QCOMPARE(ini.ReadSections(), names({"Unicode", "Global", "Mail", "DirFilter"}));
        QVERIFY(!ini.ValueExists(kMail, QStringLiteral("SendLog")));
        QVERIFY(!ini.ValueExists(kMail, QStringLiteral("Attachment7")));
        QVERIFY(!ini.ValueExists(kMail, QStringLiteral("Custom")));
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("SMTP"), QString()), QStringLiteral("new"));
        QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("SendMail"), QString()),
                 QStringLiteral("1"));
        // An empty password is stored empty.
        QCOMPARE(ini.ReadString(kMail, QStringLiteral("Password"), QStringLiteral("?")), QString());
    }

    void newSectionAppended()
    {
        TMemIniFile ini = iniFrom(QStringLiteral("[Global]\nA=1\n"));
        // A section not yet in the file is added after the existing ones.
        QVERIFY(WriteMailData(ini, QStringLiteral("Notify"), sample()));
        QCOMPARE(ini.ReadSections(), names({"Global", "Notify"}));
    }

    void logMode_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("mode");
        // A non-zero AttachLog decides the mode; otherwise SendLog=1 gives mmAlways, and any other
        // SendLog, even a non-number, gives mmNone. AttachLog=7 is out of range and gives mmNone.
        QTest::newRow("legacy SendLog, no AttachLog") << QStringLiteral("SendLog=1") << int(mmAlways);
        QTest::newRow("legacy SendLog, AttachLog 0")
            << QStringLiteral("SendLog=1\nAttachLog=0") << int(mmAlways);
        QTest::newRow("AttachLog wins over SendLog")
            << QStringLiteral("SendLog=1\nAttachLog=2") << int(mmError);
        QTest::newRow("SendLog 0") << QStringLiteral("SendLog=0") << int(mmNone);
        QTest::newRow("SendLog not a number") << QStringLiteral("SendLog=yes") << int(mmNone);
        QTest::newRow("AttachLog 1") << QStringLiteral("AttachLog=1") << int(mmAlways);
        QTest::newRow("AttachLog out of range") << QStringLiteral("AttachLog=7") << int(mmNone);
    }
    void logMode()
    {
        QFETCH(QString, keys);
        QFETCH(int, mode);
        QCOMPARE(int(readFrom(QStringLiteral("[Mail]\n") + keys).LogMode), mode);
    }

    void zipMode_data()
    {
        // A real stored form of "zip", so the Encrypt key decodes.
        const QString key = EncodeStoredPassword(QStringLiteral("zip"));
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("mode");
        // AsZip=2 means encryption only when Encrypt holds a password that decodes; otherwise it
        // falls back to zmYes. AsZip=0 ignores Encrypt, and 3 is out of range, giving zmNo.
        QTest::newRow("encrypted without password") << QStringLiteral("AsZip=2") << int(zmYes);
        QTest::newRow("encrypted with password")
            << QStringLiteral("AsZip=2\nEncrypt=") + key << int(zmEncrypt);
        QTest::newRow("encrypted, password does not decode")
            << QStringLiteral("AsZip=2\nEncrypt=!!!!!") << int(zmYes);
        QTest::newRow("plain zip") << QStringLiteral("AsZip=1") << int(zmYes);
        QTest::newRow("none") << QStringLiteral("AsZip=0\nEncrypt=") + key << int(zmNo);
        QTest::newRow("out of range") << QStringLiteral("AsZip=3") << int(zmNo);
    }
    void zipMode()
    {
        QFETCH(QString, keys);
        QFETCH(int, mode);
        QCOMPARE(int(readFrom(QStringLiteral("[Mail]\n") + keys).ZipMode), mode);
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("secure");
        QTest::newRow("defaults") << QString() << 25 << 0;
        QTest::newRow("values") << QStringLiteral("Port=465\nUseTLS=3") << 465 << 3;
        // Port accepts a 0x prefix: 0x24B = 2*256 + 4*16 + 11 = 587. Values that do not parse or
        // lie outside 0 to 65535 give 25, while 0 itself is kept.
        QTest::newRow("hexadecimal port") << QStringLiteral("Port=0x24B") << 587 << 0;
        QTest::newRow("bad port") << QStringLiteral("Port=smtp") << 25 << 0;
        QTest::newRow("port too big") << QStringLiteral("Port=65536") << 25 << 0;
        QTest::newRow("negative port") << QStringLiteral("Port=-1") << 25 << 0;
        QTest::newRow("port 0") << QStringLiteral("Port=0") << 0 << 0;
        // UseTLS values up to 3 are kept; 4 falls back to 0 while the port stays at its default.
        QTest::newRow("secure mode out of range") << QStringLiteral("UseTLS=4") << 25 << 0;
    }
    void readingRules()
    {
        QFETCH(QString, keys);
        QFETCH(int, port);
        QFETCH(int, secure);
        const TMailData d = readFrom(QStringLiteral("[Mail]\n") + keys);
        QCOMPARE(d.Port, port);
        QCOMPARE(d.SecureMode, secure);
    }

    void damagedPasswordReadsEmpty()
    {
        // A stored form cut to its first 50 characters, or plain text, cannot be decoded and reads
        // as an empty password rather than an error.
        const QString good = EncodeStoredPassword(QStringLiteral("pw"));
        QCOMPARE(readFrom(QStringLiteral("[Mail]\nPassword=") + good).Password, QStringLiteral("pw"));
        QCOMPARE(readFrom(QStringLiteral("[Mail]\nPassword=") + good.left(50)).Password, QString());
        QCOMPARE(readFrom(QStringLiteral("[Mail]\nPassword=plain text")).Password, QString());
    }

    void attachments()
    {
        // Keys 0 to 9 are read, gaps and empty values skipped, commas stay inside a path.
        const TMailData d =
            readFrom(QStringLiteral("[Mail]\nAttachment0=\nAttachment1=/a,b.txt\nAttachment5=/c\n"
                                    "Attachment9=/d\nAttachment10=/e\nAttachment01=/f\n"));
        // Only Attachment0 to Attachment9 count: Attachment10 and the zero-padded Attachment01 are
        // ignored, the empty Attachment0 is skipped, and the comma stays part of /a,b.txt.
        QCOMPARE(d.Attachments, names({"/a,b.txt", "/c", "/d"}));
    }

    void twelveAttachments()
    {
        TMailData d;
        for (int i = 0; i < 12; ++i)
            d.Attachments.append(QStringLiteral("/files/%1.txt").arg(i));
        // With the empty entry at index 3 there are 13 entries; it is skipped on write, so the
        // twelve paths get keys 0 to 11.
        d.Attachments.insert(3, QString()); // empty entries leave no gap
        TMemIniFile ini{QString()};
        QVERIFY(WriteMailData(ini, kMail, d));
        // Every entry is written, numbered without gaps or padding ...
        for (int i = 0; i < 12; ++i)
            QCOMPARE(ini.ReadString(kMail, MailKeys::AttachmentKey(i), QString()),
                     QStringLiteral("/files/%1.txt").arg(i));
        QVERIFY(!ini.ValueExists(kMail, QStringLiteral("Attachment12")));
        // ... but only the first ten are read back, as the engine reads them.
        TMailData back;
        // Reading stops at Attachment9, so 10 entries come back and the last is /files/9.txt.
        ReadMailData(ini, kMail, back);
        QCOMPARE(back.Attachments.size(), 10);
        QCOMPARE(back.Attachments.last(), QStringLiteral("/files/9.txt"));
    }

    void refusedPasswordWritesNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cryptKey");
        QTest::newRow("SMTP password outside Windows-1252") << QStringLiteral("Łódź") << QString();
        QTest::newRow("zip password too long") << QString() << QString(65, QLatin1Char('k'));
    }
    void refusedPasswordWritesNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, cryptKey);
        // The section holds the legacy SendLog, so any partial write would change the lines.
        TMemIniFile ini = iniFrom(QStringLiteral("[Mail]\nSMTP=keep\nSendLog=1\n"));
        const QStringList before = ini.GetLines();
        TMailData d = sample();
        d.Password = password;
        d.CryptKey = cryptKey;
        // MailDataProblem gives the reason text. WriteMailData must report that same text through
        // error and leave every line as it was.
        QVERIFY(!MailDataProblem(d).isEmpty());
        QString error;
        QVERIFY(!WriteMailData(ini, kMail, d, &error));
        QCOMPARE(error, MailDataProblem(d));
        QCOMPARE(ini.GetLines(), before);
    }

    void recipients()
    {
        // Spaces around entries and empty entries are dropped. # marks an on-error recipient and *
        // a switched-off one, and JoinRecipients writes the prefixes back without spaces.
        const QList<TMailRecipient> list = ParseRecipients(QStringLiteral("a@x.org, #b@y.org ,*c@z.org,,  "));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0), (TMailRecipient{QStringLiteral("a@x.org"), rcAlways}));
        QCOMPARE(list.at(1), (TMailRecipient{QStringLiteral("b@y.org"), rcOnError}));
        QCOMPARE(list.at(2), (TMailRecipient{QStringLiteral("c@z.org"), rcOff}));
        QCOMPARE(JoinRecipients(list), QStringLiteral("a@x.org,#b@y.org,*c@z.org"));
    }

    void recipientsFor_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QStringList>("addresses");
        const QString list = QStringLiteral("a@x.org,#b@y.org,*c@z.org,d@w.org");
        // On success only plain recipients are used, on error the # ones are added, and * ones
        // never are. A list of only # recipients gives nothing on success, and an empty list gives
        // nothing either way.
        QTest::newRow("success") << list << false << names({"a@x.org", "d@w.org"});
        QTest::newRow("error") << list << true << names({"a@x.org", "b@y.org", "d@w.org"});
        QTest::newRow("only error recipients, success")
            << QStringLiteral("#b@y.org") << false << QStringList();
        QTest::newRow("empty") << QString() << true << QStringList();
    }
    void recipientsFor()
    {
        QFETCH(QString, recipients);
        QFETCH(bool, error);
        QFETCH(QStringList, addresses);
        TMailData d;
        d.Recipients = recipients;
        QCOMPARE(RecipientsFor(d, error), addresses);
    }
};

QTEST_GUILESS_MAIN(TestMailData)
#include "tst_maildata.moc"
