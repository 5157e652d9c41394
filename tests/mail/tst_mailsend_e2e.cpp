// qvtool mail test, send and trust against a real SMTP server, run as a user would.
#include "common/testutil.h"
#include "smtppeer.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot runs the tool as its own process against a local SMTP peer started from a Python
// script, then checks the exit code, the printed text and what the peer recorded. All files go
// into one temporary directory that lives as long as the test object.
class TestMailSendE2E : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Counter that gives each file made by task() its own name (task1.buj, task2.buj, …), so one
    // slot never overwrites another slot's task file.
    int m_count = 0;

    QString path(const QString &name) const { return m_tmp.filePath(name); }

    // Returns true only if the file opened and every byte was written; an existing file is
    // truncated first.
    static bool writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Yields an empty array both for a missing file and for an empty one, so callers cannot tell
    // the two apart.
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A task file whose [Mail] section holds `lines` (each "Key=value").
    QString task(const QStringList &lines)
    {
        // The counter is raised before use, so the first file is task1.buj.
        const QString file = path(u"task%1.buj"_s.arg(++m_count));
        // The [Global] line turns mail sending on, and each entry goes on its own line under
        // [Mail]; for example {"SMTP=h"} gives "[Global]\nSendMail=1\n[Mail]\nSMTP=h\n". The
        // result of the write is not checked.
        writeFile(file, "[Global]\nSendMail=1\n[Mail]\n" + lines.join(u'\n').toUtf8() + "\n");
        return file;
    }

    // Succeeds only if openssl finished within 60 seconds, exited normally and returned 0; a
    // crash, a timeout or an error exit all give false.
    static bool openssl(const QString &dir, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(u"openssl"_s, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private Q_SLOTS:
    // Runs once before any slot; the environment set here is inherited by every child process the
    // slots start.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The trust store and the default log live in this account's folders.
        qputenv("XDG_CONFIG_HOME", path(u"config"_s).toUtf8());
        qputenv("XDG_CACHE_HOME", path(u"cache"_s).toUtf8());
        // With the display variables removed, child processes find no graphical session, which
        // editNeedsDisplay depends on.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("QT_QPA_PLATFORM");
        // Creates a self-signed P-256 key and certificate for localhost, valid for 30 days, in the
        // temporary directory. trustRefusedCertificate serves them, and because no authority
        // signed the certificate, verification fails.
        QVERIFY(openssl(m_tmp.path(), {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                       u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, u"self.key"_s,
                                       u"-out"_s, u"self.pem"_s, u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=localhost"_s,
                                       u"-addext"_s, u"subjectAltName=DNS:localhost"_s}));
    }

    // The test mail goes to every listed recipient whatever its mark, logged in, with the
    // texts and headers of a test mail; the password appears nowhere in the log.
    void testMailReachesEveryRecipient()
    {
        // The peer demands a login as user box with this password and allows plaintext
        // authentication without TLS. It reports the Reply-To and Sender headers under
        // header:Reply-To and header:Sender.
        SmtpPeer server(u"smtpserver.py"_s, {u"--auth"_s, u"PLAIN,LOGIN"_s, u"--auth-plaintext"_s, u"--user"_s,
                                             u"box"_s, u"--password"_s, u"Geheim-42"_s, u"--show-header"_s,
                                             u"Reply-To"_s, u"--show-header"_s, u"Sender"_s});
        // A port of zero or less means the peer did not start, and Error() gives the reason.
        QVERIFY2(server.Port() > 0, qPrintable(server.Error()));
        // Sender holds only a display name, so the reply address must serve as the sender address.
        // The "#" and "*" marks are ignored by the test command.
        const QString file = task({u"SMTP=localhost"_s, u"Port=%1"_s.arg(server.Port()), u"Username=box"_s,
                                   u"Sender=Backup at home"_s, u"ReplyTo=me@example.test"_s,
                                   u"Recipients=a@example.test,#b@example.test,*c@example.test"_s});
        // The stored form of the password, as the settings dialog writes it.
        const auto set = qvtest::run(u"qvtool"_s, {u"mail"_s, u"set"_s, file, u"Password=Geheim-42"_s});
        // This must succeed first, otherwise the task file holds no password for the login the
        // peer requires.
        QCOMPARE(set.exitCode, 0);
        const QString log = path(u"smtp.log"_s);
        // --log writes the SMTP exchange to this file, which is checked for the password below.
        const auto r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, u"--log"_s, log, file});
        QVERIFY2(r.exitCode == 0, r.out + r.err);
        // The printed list drops the marks: all three addresses appear, joined with ", ".
        QCOMPARE(QString::fromUtf8(r.out).trimmed(),
                 u"Mail notifications were sent to:\na@example.test, b@example.test, c@example.test"_s);
        const QJsonObject m = server.Message();
        // Three envelope recipients, one for each listed address, marked ones included.
        QCOMPARE(m.value(u"rcpt_tos"_s).toArray().size(), 3);
        QCOMPARE(m.value(u"mail_from"_s).toString(), u"me@example.test"_s);
        // A non-empty auth entry shows that the peer saw a login.
        QVERIFY(m.value(u"auth"_s).toString().size() > 0);
        QVERIFY(m.value(u"subject"_s).toString().startsWith(u"Quorvane: Mail delivery test on "_s));
        // The From header combines the display name from Sender with the reply address.
        QCOMPARE(m.value(u"from"_s).toString(), u"Backup at home <me@example.test>"_s);
        QCOMPARE(m.value(u"header:Reply-To"_s).toString(), u"me@example.test"_s);
        QCOMPARE(m.value(u"header:Sender"_s).toString(), u"me@example.test"_s);
        QVERIFY(m.value(u"headers"_s).toArray().contains(u"User-Agent"_s));
        const QString body = m.value(u"texts"_s).toArray().at(0).toObject().value(u"text"_s).toString();
        QVERIFY2(body.startsWith(u"This is a test mail from qvtool ("_s), qPrintable(body));
        const QByteArray logText = readFile(log);
        QVERIFY(logText.size() > 0);
        // The password is searched for both raw and in Base64, because PLAIN and LOGIN
        // authentication send credentials Base64-encoded.
        QVERIFY(!logText.contains("Geheim-42"));
        QVERIFY(!logText.contains(QByteArray("Geheim-42").toBase64()));
        // Neither the group nor others may read the log, so the masked permissions must be empty.
        QCOMPARE(QFile::permissions(log) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // Settings the dialog would refuse, and files that cannot be used: exit 2, nothing sent.
    void badInput_data()
    {
        // Each row leaves out one field the settings need. The message column holds the exact text
        // expected on standard error.
        QTest::addColumn<QStringList>("mail");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server") << QStringList{u"Username=u"_s, u"Recipients=a@x.test"_s, u"Sender=b@x.test"_s}
                                   << u"Please specify an SMTP server!"_s;
        QTest::newRow("no recipient") << QStringList{u"SMTP=h"_s, u"Username=u"_s, u"Sender=b@x.test"_s}
                                      << u"Please specify at least one recipient!"_s;
        QTest::newRow("no address") << QStringList{u"SMTP=h"_s, u"Username=u"_s, u"Recipients=a@x.test"_s}
                                    << u"Please specify a valid reply address!"_s;
    }
    void badInput()
    {
        QFETCH(QStringList, mail);
        QFETCH(QString, message);
        // Exit code 2 marks unusable input; nothing reaches a server, since the rows name none
        // that exists.
        const auto r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, task(mail)});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(QString::fromUtf8(r.err).trimmed(), message);
        // A task file that does not exist also ends with exit code 2.
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, path(u"none.buj"_s)}).exitCode, 2);
        // Naming a section the file does not have (--section Other) likewise ends with exit code
        // 2.
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, u"--section"_s, u"Other"_s, task(mail)}).exitCode,
                 2);
    }

    // A send to the unmarked (and with --errors the "#") recipients, with an attachment; a
    // refused one is named, the others get the mail with --continue.
    void sendWithAttachmentAndRefusedRecipient()
    {
        SmtpPeer server(u"smtpserver.py"_s, {u"--refuse"_s, u"b@example.test"_s});
        QVERIFY2(server.Port() > 0, qPrintable(server.Error()));
        const QString file = task({u"SMTP=127.0.0.1"_s, u"Port=%1"_s.arg(server.Port()), u"Sender=box@example.test"_s,
                                   u"Subject=Nightly"_s,
                                   u"Recipients=a@example.test,#b@example.test,*c@example.test,d@example.test"_s});
        // The length of 24 is given explicitly so the embedded zero bytes are kept; the attachment
        // must arrive byte for byte.
        const QByteArray report("%PDF-1.4\n\x00\x01\x02 report\r\n", 24);
        QVERIFY(writeFile(path(u"report"_s), report));
        // --errors adds the "#" recipient b, while the "*" recipient c stays out, and --continue
        // keeps sending after b is refused. The "|pdf" after the path yields the application/pdf
        // type checked below.
        auto r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"send"_s, u"--errors"_s, u"--continue"_s, u"--body"_s,
                                           u"Zwei Dateien fehlen."_s, u"--attach"_s, path(u"report"_s) + u"|pdf"_s,
                                           file});
        // Exit code 1 reports the delivery error even though two recipients got the mail.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.out).trimmed(),
                 u"Error during mail delivery (SMTP: 127.0.0.1:%1)\n - Could not deliver mail to b@example.test!"_s
                     .arg(server.Port()));
        const QJsonObject m = server.Message();
        // Only a and d are in the envelope: b was refused and c was never included.
        QCOMPARE(m.value(u"rcpt_tos"_s).toArray(), (QJsonArray{u"a@example.test"_s, u"d@example.test"_s}));
        QCOMPARE(m.value(u"subject"_s).toString(), u"Nightly"_s);
        const QJsonObject att = m.value(u"attachments"_s).toArray().at(0).toObject();
        QCOMPARE(att.value(u"content_type"_s).toString(), u"application/pdf"_s);
        // The peer saves the attachment to the file named under "file"; its bytes must equal the
        // original.
        QCOMPARE(readFile(att.value(u"file"_s).toString()), report);

        // Without --continue a refusal ends the transaction: nobody gets a mail.
        r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"send"_s, u"--errors"_s, file});
        QCOMPARE(r.exitCode, 1);
        // An empty Message(2) shows that this second send left no delivered message at the peer.
        QVERIFY(server.Message(2).isEmpty());
        // --save writes the message instead of sending it.
        r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"send"_s, u"--save"_s, path(u"saved.eml"_s), file});
        // Saving needs no server answer, so the run ends with exit code 0.
        QVERIFY2(r.exitCode == 0, r.err);
        QVERIFY(readFile(path(u"saved.eml"_s)).contains("Subject: Nightly"));
    }

    // A certificate that does not verify is refused with what is needed to trust it; once
    // trusted, exactly that certificate is accepted, and the trust can be taken back.
    void trustRefusedCertificate()
    {
        // The peer offers STARTTLS with the self-signed certificate made in initTestCase.
        SmtpPeer server(u"smtpserver.py"_s,
                        {u"--tls"_s, u"starttls"_s, u"--cert"_s, path(u"self.pem"_s), u"--key"_s, path(u"self.key"_s)});
        QVERIFY2(server.Port() > 0, qPrintable(server.Error()));
        const QString hostPort = u"localhost:%1"_s.arg(server.Port());
        // UseTLS=2 requires TLS, so when the certificate is refused the client cannot fall back to
        // an unencrypted session.
        const QString file = task({u"SMTP=localhost"_s, u"Port=%1"_s.arg(server.Port()), u"UseTLS=2"_s,
                                   u"Username=u"_s, u"Sender=box@example.test"_s, u"Recipients=a@example.test"_s});
        // --timeout 20 limits the wait; exit code 1 signals the refused certificate.
        auto r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, u"--timeout"_s, u"20"_s, file});
        QCOMPARE(r.exitCode, 1);
        const QString out = QString::fromUtf8(r.out);
        // The refusal prints the certificate's SHA-256 fingerprint as 64 uppercase hex digits,
        // which is captured for the trust command.
        const auto match = QRegularExpression(u"SHA-256: ([0-9A-F]{64})"_s).match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        const QString fingerprint = match.captured(1);
        // The output also spells out the complete trust command, with host:port and fingerprint.
        QVERIFY2(out.contains(u"qvtool mail trust "_s + hostPort + u' ' + fingerprint), qPrintable(out));
        // Nothing may be delivered while the certificate is not trusted.
        QVERIFY(server.Message().isEmpty());

        // Trusting stores exactly this host:port and fingerprint. --list then prints one line per
        // entry, here the only one.
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, hostPort, fingerprint}).exitCode, 0);
        r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, u"--list"_s});
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), hostPort + u' ' + fingerprint);
        // The same test now succeeds, and the peer records that the session ran over TLS.
        r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"test"_s, file});
        QVERIFY2(r.exitCode == 0, r.out + r.err);
        QVERIFY(server.Message().value(u"tls"_s).toBool());

        // --remove deletes the entry, after which the list is empty.
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, u"--remove"_s, hostPort}).exitCode, 0);
        QVERIFY(qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, u"--list"_s}).out.trimmed().isEmpty());
        // A fingerprint that is not 64 hex digits, or a host without a port, is refused with exit
        // code 2.
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, hostPort, u"12AB"_s}).exitCode, 2);
        QCOMPARE(qvtest::run(u"qvtool"_s, {u"mail"_s, u"trust"_s, u"no-port"_s, fingerprint}).exitCode, 2);
    }

    // The window needs a display; without one qvtool says so instead of aborting.
    void editNeedsDisplay()
    {
        // Runs with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed by initTestCase.
        const auto r = qvtest::run(u"qvtool"_s, {u"mail"_s, u"edit"_s, task({u"SMTP=h"_s})});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("needs a display"));
    }
};

// The slots run without a GUI application object.
QTEST_GUILESS_MAIN(TestMailSendE2E)
#include "tst_mailsend_e2e.moc"
