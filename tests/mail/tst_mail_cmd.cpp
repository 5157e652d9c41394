// qvtool password and qvtool mail show/set, run as a user would.
#include "common/testutil.h"
#include "foundation/unicodeinifile.h"
#include "mail/maildata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the built qvtool with the given arguments; input goes to its standard input, which a "-"
// argument makes qvtool read for the value.
qvtest::RunResult qvtool(const QStringList &args, const QByteArray &input = {})
{
    qvtest::RunOptions options;
    options.input = input;
    return qvtest::runExecutable(qvtest::binPath(QStringLiteral("qvtool")), args, options);
}

// Output ends in a newline; trimming lets it be compared with a bare value.
QString line(const QByteArray &out)
{
    return QString::fromUtf8(out).trimmed();
}

// A file that cannot be opened reads as empty bytes, so it can still be compared with bytes taken
// before a command.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Runs qvtool as a separate process against task files made in m_dir and checks exit codes,
// standard output, standard error and the file left behind. The tests expect exit code 0 for
// success, 1 for a failed decode and 2 for refused input.
class TestMailCmd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A task file as Quillbox leaves it: mail settings between other sections, mode 0600.
    QString taskFile()
    {
        // m_count gives each call its own file name (tb-1.buj, tb-2.buj, ...), so no two tests
        // share a file.
        const QString path = m_dir.filePath(QStringLiteral("tb-%1.buj").arg(++m_count));
        auto ini = TUnicodeIniFile::CreateForWrite(path, true);
        ini.WriteString(QStringLiteral("Global"), QStringLiteral("SendMail"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("Mail"), QStringLiteral("SMTP"), QStringLiteral("old.example.org"));
        // SendLog is the legacy key: a later mail set must remove it, and show reports it as
        // LogMode=1.
        ini.WriteString(QStringLiteral("Mail"), QStringLiteral("SendLog"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("DirFilter"), QStringLiteral("Count"), QStringLiteral("0"));
        ini.Save();
        // The owner-only mode is set after Save so setAndShow can check that qvtool keeps it when
        // it rewrites the file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    int m_count = 0;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void encodeDecode_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("length");
        // Each row gives the extra options and the exact length the stored form must have for the
        // fixed input text.
        QTest::newRow("fixed key") << QStringList() << 105;
        QTest::newRow("fixed key, hex") << QStringList({QStringLiteral("--hex")}) << 168;
        QTest::newRow("no key") << QStringList({QStringLiteral("--no-key")}) << 80;
        QTest::newRow("40-byte key") << QStringList({QStringLiteral("--key"), QString(40, QLatin1Char('k'))})
                                     << 110;
        QTest::newRow("50-byte key, hex")
            << QStringList({QStringLiteral("--key"), QString(50, QLatin1Char('k')), QStringLiteral("--hex")})
            << 184;
    }
    void encodeDecode()
    {
        QFETCH(QStringList, options);
        QFETCH(int, length);
        // The final "-" makes encode read the text from standard input. The input ends in a
        // newline, and the decoded output must end in the same newline.
        const auto enc = qvtool(QStringList{QStringLiteral("password"), QStringLiteral("encode")} + options +
                                    QStringList{QStringLiteral("-")},
                                QByteArray("Grüße € 1\n"));
        QCOMPARE(enc.exitCode, 0);
        const QString stored = line(enc.out);
        QCOMPARE(stored.size(), length);
        const auto dec = qvtool(QStringList{QStringLiteral("password"), QStringLiteral("decode")} + options +
                                QStringList{stored});
        QCOMPARE(dec.exitCode, 0);
        QCOMPARE(QString::fromUtf8(dec.out), QStringLiteral("Grüße € 1\n"));
        // The fixed-key row has no options and would decode with the default call, so it skips the
        // cross-key check.
        if (!options.isEmpty()) {
            // Another key (here the default one) cannot read it.
            const auto other = qvtool({QStringLiteral("password"), QStringLiteral("decode"), stored});
            QCOMPARE(other.exitCode, 1);
            QVERIFY(other.out.isEmpty());
        }
    }

    void failedDecodePrintsNothing()
    {
        // Text that is not a valid stored form must fail with exit code 1 and print nothing at
        // all.
        for (const QString &text :
             {QStringLiteral("garbage~"), QStringLiteral("uuuuu"), QStringLiteral("!!!!!")}) {
            const auto r = qvtool({QStringLiteral("password"), QStringLiteral("decode"), text});
            QCOMPARE(r.exitCode, 1);
            QVERIFY(r.out.isEmpty());
        }
    }

    void refusedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The error names the position of the first character that is refused. The limit is 64
        // characters, so 65 is one over.
        QTest::newRow("outside Windows-1252") << QStringLiteral("Łódź") << QStringLiteral("Character 1 ");
        QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << QStringLiteral("64");
    }
    void refusedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const auto r = qvtool({QStringLiteral("password"), QStringLiteral("encode"), text});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
        // The refused text itself must never be echoed into the error output.
        QVERIFY(!QString::fromUtf8(r.err).contains(text));
    }

    void quality()
    {
        // The score is printed as a bare number; the second call reads its candidate from standard
        // input through "-".
        auto r = qvtool({QStringLiteral("password"), QStringLiteral("quality"), QStringLiteral("Password1")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(line(r.out), QStringLiteral("41"));
        r = qvtool({QStringLiteral("password"), QStringLiteral("quality"), QStringLiteral("-")},
                   "Tr0ub4dor&3\n");
        QCOMPARE(line(r.out), QStringLiteral("63"));
    }

    void setAndShow()
    {
        const QString file = taskFile();
        // Field names match regardless of case ("smtp" is shown as SMTP below). Each Attachments
        // argument adds one entry, and Password=- takes the password from standard input.
        auto r = qvtool(
            {QStringLiteral("mail"), QStringLiteral("set"), file, QStringLiteral("smtp=mail.example.org"),
             QStringLiteral("Port=587"), QStringLiteral("Username=me"), QStringLiteral("Password=-"),
             QStringLiteral("Sender=me@example.org"), QStringLiteral("Recipients=a@x.org,#b@y.org,*c@z.org"),
             QStringLiteral("Subject=Backup %taskname%"), QStringLiteral("Attachments=/home/u/a,b.txt"),
             QStringLiteral("Attachments=/home/u/c.txt"), QStringLiteral("CryptKey=zip key"),
             QStringLiteral("SecureMode=2"), QStringLiteral("LogMode=2"), QStringLiteral("ZipMode=2")},
            "smtp pässword\n");
        QVERIFY2(r.exitCode == 0, r.err.constData());

        // The file: still mode 0600, sections in place, passwords only in their stored form.
        const QFile::Permissions perms = QFile::permissions(file);
        // Rewriting must keep owner-only permissions, since the file holds stored passwords.
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        auto ini = TUnicodeIniFile::CreateForRead(file);
        // The original section order is kept. Unicode comes first although taskFile never wrote
        // it, so it is added by TUnicodeIniFile.
        QCOMPARE(ini.ReadSections(), QStringList({QStringLiteral("Unicode"), QStringLiteral("Global"),
                                                  QStringLiteral("Mail"), QStringLiteral("DirFilter")}));
        QVERIFY(!ini.ValueExists(QStringLiteral("Mail"), QStringLiteral("SendLog")));
        const QByteArray bytes = fileBytes(file);
        // The file is UTF-16 text. Skipping its first two bytes and halving the remaining byte
        // count gives the characters, so plain passwords can be searched for in it.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        QVERIFY(!text.contains(QStringLiteral("pässword")));
        QVERIFY(!text.contains(QStringLiteral("zip key")));
        TMailData data;
        ReadMailData(ini, QStringLiteral("Mail"), data);
        QCOMPARE(data.Password, QStringLiteral("smtp pässword"));

        // Show prints the fields in this fixed order, one per line, with each attachment on its
        // own line. %1 and %2 are the two password fields, masked as **** unless --reveal is
        // given.
        const QString expected = QStringLiteral(
            "SMTP=mail.example.org\nUsername=me\nPassword=%1\nSender=me@example.org\nReplyTo=\n"
            "Recipients=a@x.org,#b@y.org,*c@z.org\nSubject=Backup %taskname%\nAttachments=/home/u/a,b.txt\n"
            "Attachments=/home/u/c.txt\nCryptKey=%2\nPort=587\nSecureMode=2\nLogMode=2\nZipMode=2\n");
        r = qvtool({QStringLiteral("mail"), QStringLiteral("show"), file});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out), expected.arg(QStringLiteral("****"), QStringLiteral("****")));
        r = qvtool({QStringLiteral("mail"), QStringLiteral("show"), QStringLiteral("--reveal"), file});
        QCOMPARE(QString::fromUtf8(r.out),
                 expected.arg(QStringLiteral("smtp pässword"), QStringLiteral("zip key")));

        // A later set changes only what it names; "Attachments=" empties the list.
        r = qvtool({QStringLiteral("mail"), QStringLiteral("set"), file, QStringLiteral("Attachments="),
                    QStringLiteral("Port=25")});
        QCOMPARE(r.exitCode, 0);
        // Attachments= with nothing after it cleared the list and Port was replaced, while both
        // passwords set earlier are still read back unchanged.
        ReadMailData(TUnicodeIniFile::CreateForRead(file), QStringLiteral("Mail"), data);
        QVERIFY(data.Attachments.isEmpty());
        QCOMPARE(data.Port, 25);
        QCOMPARE(data.Password, QStringLiteral("smtp pässword"));
        QCOMPARE(data.CryptKey, QStringLiteral("zip key"));
    }

    void showWithoutPasswords()
    {
        const QString file = taskFile();
        // A file never written by qvtool shows empty Password and Attachments lines.
        const auto r = qvtool({QStringLiteral("mail"), QStringLiteral("show"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("SMTP=old.example.org\n"));
        QVERIFY(r.out.contains("Password=\n"));
        QVERIFY(r.out.contains("LogMode=1\n")); // legacy SendLog
        QVERIFY(r.out.contains("Attachments=\n"));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row is one bad field or combination, and the error must name it; Port=65536 is one
        // above the largest port, 65535.
        QTest::newRow("unknown field")
            << QStringList({QStringLiteral("Server=x")}) << QStringLiteral("Server");
        QTest::newRow("no value") << QStringList({QStringLiteral("SMTP")}) << QStringLiteral("SMTP");
        QTest::newRow("port too big")
            << QStringList({QStringLiteral("Port=65536")}) << QStringLiteral("Port");
        QTest::newRow("secure mode") << QStringList({QStringLiteral("SecureMode=4")})
                                     << QStringLiteral("SecureMode");
        QTest::newRow("password outside Windows-1252")
            << QStringList({QStringLiteral("Password=Łódź")}) << QStringLiteral("Character 1 ");
        // taskFile sets no CryptKey, so an encrypted zip mode is refused.
        QTest::newRow("encrypted zip without password")
            << QStringList({QStringLiteral("ZipMode=2")}) << QStringLiteral("CryptKey");
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven.append(QStringLiteral("Attachments=/f%1").arg(i));
        // Ten attachments are the most allowed, so eleven are refused and the error names the
        // limit.
        QTest::newRow("eleven attachments") << eleven << QStringLiteral("10");
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString file = taskFile();
        // The file is compared byte for byte after the refused set: nothing may be written at all.
        const QByteArray before = fileBytes(file);
        const auto r = qvtool(QStringList{QStringLiteral("mail"), QStringLiteral("set"), file} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QCOMPARE(fileBytes(file), before);
    }

    void missingFileOrSection()
    {
        const QString missing = m_dir.filePath(QStringLiteral("none.buj"));
        QCOMPARE(qvtool({QStringLiteral("mail"), QStringLiteral("show"), missing}).exitCode, 2);
        QCOMPARE(qvtool({QStringLiteral("mail"), QStringLiteral("set"), missing, QStringLiteral("SMTP=x")})
                     .exitCode,
                 2);
        // A set on an absent file fails with exit code 2 and must not create it.
        QVERIFY(!QFile::exists(missing));
        const QString file = taskFile();
        // --section chooses the section to read; taskFile writes no "Other", so show fails and
        // names that section in its error.
        const auto r = qvtool({QStringLiteral("mail"), QStringLiteral("show"), QStringLiteral("--section"),
                               QStringLiteral("Other"), file});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Other"));
    }
};

QTEST_GUILESS_MAIN(TestMailCmd)
#include "tst_mail_cmd.moc"
