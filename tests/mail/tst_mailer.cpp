// The SMTP mailer against a real aiosmtpd and a scripted peer, with certificates made by openssl.
#include "mail/mailer.h"
#include "mail/smtppeer.h"
#include "mail/smtptrust.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The same name is passed to the peer with --user and to the mailer with SetUserId, so a login
// succeeds only when the mailer sends exactly this account.
const QString kUser = QStringLiteral("mailuser");
// Distinctive enough that no log line contains it by chance.
const QString kPassword = QStringLiteral("Gr8-Secret-Pw!7");

// Returns an empty array when the file cannot be opened, so a log that was never written makes
// every contains check fail and every !contains check pass.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; for empty data write returns 0, which
// equals size 0, so writing an empty file counts as success.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing key or a non-array value turns into an empty array through toArray, so such a field
// compares equal to an empty QStringList.
QStringList jsonStrings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

// Builds the failure text for QVERIFY2 by joining each error as its numeric type, a colon and its
// message, with " | " between errors, so a failed Send shows every reason at once.
QString errorText(const TSendErrors &errors)
{
    QStringList parts;
    for (const TSendError &e : errors)
        parts << QString::number(e.ErrType) + u':' + e.ErrMsg;
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Qt test class that runs a TmMailer against an SMTP peer started per test. All functions share
// one temporary folder for certificates, the log and the trust store. initTestCase must create the
// certificates before any other slot runs.
class TestMailer : public QObject {
    Q_OBJECT

private:
    // Holds the certificates, the log, the trust files and the XDG cache and config folders for
    // the whole run; it is removed with the test object.
    QTemporaryDir m_tmp;
    // Empty until initTestCase sets it, so cert() called before then yields a path starting at
    // "/".
    QString m_certs;

    QString cert(const QString &name) const { return m_certs + u'/' + name; }
    // For "good" this gives --cert <certs>/good.pem --key <certs>/good.key, the argument pair both
    // peer scripts take.
    QStringList tlsArgs(const QString &which) const
    {
        return {QStringLiteral("--cert"), cert(which + QStringLiteral(".pem")), QStringLiteral("--key"),
                cert(which + QStringLiteral(".key"))};
    }
    // Runs in the certificate folder so relative names such as ca.key resolve there. It is true
    // only for a normal exit with code 0 within 60 s; a missing binary makes waitForFinished
    // return false.
    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_certs);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // A mailer for `peer` with the test CA, a trust store and a log in the temporary folder.
    void setUp(TmMailer &m, int port, TSecTransfer mode = stNone)
    {
        m.SetHost(QStringLiteral("localhost"));
        m.SetPort(port);
        m.SetSecureTransfer(mode);
        m.SetFrom({QStringLiteral("Backup"), QStringLiteral("backup@example.test")});
        m.SetRecipients({QStringLiteral("alice@example.test")});
        m.SetSubject(QStringLiteral("Backup done"));
        m.AddToBody(QStringLiteral("All files copied."));
        // CaFile is the test CA, so certificates signed by it verify; TrustIni is the same path
        // that trust() removes and fills.
        TMailerTls tls;
        tls.CaFile = cert(QStringLiteral("ca.pem"));
        tls.TrustIni = m_tmp.filePath(QStringLiteral("Quorvane.ini"));
        m.SetTls(tls);
        // Each test reads this log back to check what was and was not written; init deletes it
        // first.
        m.SetLogname(logFile());
        m.SetWriteLogFile(true);
        // A generous limit for every phase; scripted() lowers the read and write timeouts to 1 s
        // for its timeout rows.
        m.SetTimeouts(20000);
    }
    // The same path for every test, which is why init removes it before each run.
    QString logFile() const { return m_tmp.filePath(QStringLiteral("smtp.log")); }

private Q_SLOTS:
    // Must run before any mailer is built: the XDG variables decide where DefaultLogname points,
    // and every peer needs the certificates made here.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Sends the default log location into the temporary folder, which defaults() checks as
        // cache/…/SmtpLog.txt.
        qputenv("XDG_CACHE_HOME", m_tmp.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")).toUtf8());
        m_certs = m_tmp.filePath(QStringLiteral("certs"));
        QVERIFY(QDir().mkpath(m_certs));
        // P-256 keys with -nodes, so the key files are unencrypted and the peers can load them
        // without a passphrase.
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The CA needs CA:TRUE and keyCertSign so that the leaf certificates it signs below verify
        // against ca.pem.
        QVERIFY(openssl(QStringList{u"req"_s, u"-x509"_s} + ec +
                        QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"30"_s,
                                    u"-subj"_s, u"/CN=Quorvane Test CA"_s, u"-addext"_s,
                                    u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                                    u"keyUsage=critical,keyCertSign,cRLSign"_s}));
        // Signed by the test CA: one for this host, one for another host.
        for (const auto &[name, san] : {std::pair{u"good"_s, u"DNS:localhost,IP:127.0.0.1"_s},
                                        std::pair{u"wronghost"_s, u"DNS:wrong.example"_s}}) {
            // The subjectAltName is added when the CA signs, through -extfile, so the issued
            // certificate carries the host names the mailer checks.
            QVERIFY(writeFile(cert(name + u".ext"_s), "subjectAltName=" + san.toLatin1() + "\n"));
            QVERIFY(
                openssl(QStringList{u"req"_s} + ec +
                        QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".csr"_s, u"-subj"_s,
                                    u"/CN="_s + san.section(u':', 1, 1).section(u',', 0, 0)}));
            // -CAcreateserial makes the serial file on the first signing, so both loop runs sign
            // with the same CA.
            QVERIFY(openssl({u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, u"ca.pem"_s,
                             u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, name + u".pem"_s,
                             u"-days"_s, u"30"_s, u"-extfile"_s, name + u".ext"_s}));
        }
        // 5000 bytes, well over the 2000-byte limit the size limit row gives the peer.
        QVERIFY(writeFile(cert(u"big.bin"_s), QByteArray(5000, 'b')));
        // Two separately made self-signed certificates with the same subject; their keys differ,
        // so their fingerprints differ, which trust's "another certificate" row relies on.
        for (const QString &name : {u"self"_s, u"self2"_s})
            QVERIFY(openssl(QStringList{u"req"_s, u"-x509"_s} + ec +
                            QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".pem"_s,
                                        u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                                        u"subjectAltName=DNS:localhost"_s}));
    }

    // Runs before each test function and each data row, so log assertions only see the current
    // row's output.
    void init() { QFile::remove(logFile()); }

    // Delivered over each kind of connection and with each login mechanism offered alone.
    void deliver_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("mechanism"); // the one the server saw, empty: none
        QTest::addColumn<bool>("tls");
        // The peer offers STARTTLS and presents the CA-signed localhost certificate.
        const QStringList starttls = QStringList{u"--tls"_s, u"starttls"_s} + tlsArgs(u"good"_s);
        const QStringList implicit = QStringList{u"--tls"_s, u"implicit"_s} + tlsArgs(u"good"_s);
        const QStringList user = {u"--user"_s, kUser, u"--password"_s, kPassword};
        QTest::newRow("plain") << QStringList() << int(stNone) << false << QString() << false;
        QTest::newRow("STARTTLS if offered") << starttls << int(stExplicit) << false << QString() << true;
        // In stExplicit mode a server without STARTTLS still gets the mail unencrypted; the
        // stRequired case with the same server fails in failures().
        QTest::newRow("STARTTLS not offered")
            << QStringList() << int(stExplicit) << false << QString() << false;
        QTest::newRow("STARTTLS required") << starttls << int(stRequired) << false << QString() << true;
        QTest::newRow("implicit TLS") << implicit << int(stImplicit) << false << QString() << true;
        // Each mechanism is offered alone, so the mechanism the server records must be that one.
        for (const QString &mech : {u"LOGIN"_s, u"PLAIN"_s, u"CRAM-MD5"_s, u"CRAM-SHA1"_s})
            QTest::newRow(qPrintable(mech + u" alone"_s)) << starttls + user + QStringList{u"--auth"_s, mech}
                                                          << int(stRequired) << true << mech << true;
        const QStringList all = user + QStringList{u"--auth"_s, u"LOGIN,PLAIN,CRAM-MD5,CRAM-SHA1"_s};
        // With all four offered over TLS the expected choice is LOGIN, while the plaintext row
        // below expects CRAM-MD5, so the choice depends on whether the channel is encrypted.
        QTest::newRow("AUTH offered only after TLS")
            << starttls + all << int(stExplicit) << true << u"LOGIN"_s << true;
        QTest::newRow("CRAM first without TLS")
            << all + QStringList{u"--auth-plaintext"_s} << int(stNone) << true << u"CRAM-MD5"_s << false;
        // The peer also advertises its mechanisms in the older AUTH= form; PLAIN must still be
        // found and used.
        QTest::newRow("old AUTH= line")
            << starttls + user + QStringList{u"--auth"_s, u"PLAIN"_s, u"--old-auth"_s} << int(stRequired)
            << true << u"PLAIN"_s << true;
    }
    void deliver()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(int, mode);
        QFETCH(bool, login);
        QFETCH(QString, mechanism);
        QFETCH(bool, tls);
        // The peer lives until the end of the function; a port of 0 or less means it did not
        // start, and Error() says why.
        SmtpPeer peer(u"smtpserver.py"_s, serverArgs);
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port(), TSecTransfer(mode));
        if (login) {
            m.SetUserId(kUser);
            m.SetPassword(kPassword);
        }
        // Counted through reference captures; the connections use this as context, so they end
        // with the test object.
        int connects = 0, disconnects = 0;
        connect(&m, &TmMailer::connected, this, [&] { ++connects; });
        connect(&m, &TmMailer::disconnected, this, [&] { ++disconnects; });
        // Send returns only when the transaction is finished, so the peer's record can be read
        // right after it.
        QVERIFY2(m.Send(), qPrintable(errorText(m.ErrorList())));
        QVERIFY(m.ErrorList().isEmpty());
        // One connected signal per send, including the STARTTLS rows, where the upgrade happens on
        // the same connection.
        QCOMPARE(connects, 1);
        const QJsonObject msg = peer.Message();
        QCOMPARE(jsonStrings(msg[u"rcpt_tos"]), QStringList{u"alice@example.test"_s});
        QCOMPARE(msg[u"mail_from"].toString(), u"backup@example.test"_s);
        // Without a login the peer records no auth value, and toString of the missing key gives
        // the empty QString the column holds.
        QCOMPARE(msg[u"auth"].toString(), mechanism);
        QCOMPARE(msg[u"tls"].toBool(), tls);
        QCOMPARE(msg[u"subject"].toString(), u"Backup done"_s);

        // The log: owner-only, and no password in any form a mechanism sends it.
        const QByteArray log = fileBytes(logFile());
        // The peer's final reply to the data must be in the log, proving the transcript was
        // written through to the end.
        QVERIFY(log.contains("250 OK queued"));
        const QFile::Permissions perms = QFile::permissions(logFile());
        // The log must be readable and writable by the owner and carry no group or other access
        // bits.
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        if (tls)
            QVERIFY(log.contains("TLS established"));
        // The three forms are the raw password, LOGIN's base64 of it, and PLAIN's base64 of NUL,
        // user, NUL, password; CRAM sends a digest, so none of these forms appears for it.
        const QByteArray pw = kPassword.toUtf8(), u = kUser.toUtf8();
        for (const QByteArray &secret : {pw, pw.toBase64(), ('\0' + u + '\0' + pw).toBase64()})
            QVERIFY2(!log.contains(secret), secret.constData());
    }

    // Failures before and during the transaction: the error, and no message delivered.
    void failures_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password"); // empty: no login
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<int>("errType");
        QTest::addColumn<QString>("errText");
        const QStringList starttls = QStringList{u"--tls"_s, u"starttls"_s} + tlsArgs(u"good"_s);
        const QStringList user = {u"--user"_s, kUser, u"--password"_s, kPassword};
        // LOGIN over STARTTLS with a wrong password; the server's 535 must appear in a single
        // seSmtp error.
        QTest::newRow("wrong password")
            << starttls + user + QStringList{u"--auth"_s, u"LOGIN"_s} << int(stRequired)
            << u"wrong-password"_s << QStringList() << int(seSmtp) << u"Authentication Failed: 535"_s;
        // The server offers AUTH only after TLS, but the mode is stNone; with a password set the
        // mailer must fail rather than send without logging in.
        QTest::newRow("AUTH hidden without TLS: never unauthenticated")
            << starttls + user + QStringList{u"--auth"_s, u"LOGIN,PLAIN"_s} << int(stNone) << kPassword
            << QStringList() << int(seSmtp)
            << u"Authentication Failed: the server offers no usable mechanism (none)."_s;
        // stRequired against a server with no STARTTLS is refused as seNoSecure instead of falling
        // back to plain text.
        QTest::newRow("required, STARTTLS not offered")
            << QStringList() << int(stRequired) << QString() << QStringList() << int(seNoSecure)
            << u"does not offer STARTTLS"_s;
        // Implicit TLS with a certificate not signed by the test CA.
        QTest::newRow("self-signed") << QStringList{u"--tls"_s, u"implicit"_s} + tlsArgs(u"self"_s)
                                     << int(stImplicit) << QString() << QStringList() << int(seNoSecure)
                                     << u"self-signed certificate"_s;
        // Signed by the test CA, but its only name is wrong.example while the mailer connects to
        // localhost.
        QTest::newRow("wrong host") << QStringList{u"--tls"_s, u"starttls"_s} + tlsArgs(u"wronghost"_s)
                                    << int(stExplicit) << QString() << QStringList() << int(seNoSecure)
                                    << u"host name mismatch"_s;
        // ca.pem uses the path|type form for an explicit text/plain type; with big.bin the message
        // exceeds the peer's 2000-byte SIZE limit, so 552 is expected.
        QTest::newRow("size limit") << QStringList{u"--size"_s, u"2000"_s} << int(stNone) << QString()
                                    << QStringList{cert(u"ca.pem"_s) + u"|text/plain"_s, cert(u"big.bin"_s)}
                                    << int(seSmtp) << u"552"_s;
        QTest::newRow("drop after the data") << QStringList{u"--drop-at-data"_s} << int(stNone) << QString()
                                             << QStringList() << int(seSmtp) << u"closed the connection"_s;
        // The file does not exist, so the error is seUnknown and its text contains the full path.
        QTest::newRow("unreadable attachment")
            << QStringList() << int(stNone) << QString() << QStringList{m_tmp.filePath(u"missing.pdf"_s)}
            << int(seUnknown) << m_tmp.filePath(u"missing.pdf"_s);
    }
    // Every row must end with exactly one error of the given type, and the peer must have recorded
    // no message.
    void failures()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(QStringList, attachments);
        QFETCH(int, errType);
        QFETCH(QString, errText);
        SmtpPeer peer(u"smtpserver.py"_s, serverArgs);
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port(), TSecTransfer(mode));
        if (!password.isEmpty()) {
            m.SetUserId(kUser);
            m.SetPassword(password);
        }
        // Most rows pass an empty list, leaving the mailer without attachments.
        m.SetAttachments(attachments);
        QVERIFY(!m.Send());
        QCOMPARE(m.ErrorList().size(), 1);
        QCOMPARE(int(m.ErrorList()[0].ErrType), errType);
        QVERIFY2(m.ErrorList()[0].ErrMsg.contains(errText), qPrintable(m.ErrorList()[0].ErrMsg));
        QVERIFY(peer.Message().isEmpty());
        // Even a rejected password must not appear in the log.
        if (!password.isEmpty())
            QVERIFY(!fileBytes(logFile()).contains(password.toUtf8()));
    }

    // A refused certificate is described; trusting exactly its fingerprint lets the mail go.
    void trust_data()
    {
        QTest::addColumn<QString>("trusted"); // certificate whose fingerprint is stored, empty: none
        QTest::addColumn<bool>("delivered");
        // With nothing stored, the self-signed certificate is refused and its details are
        // reported.
        QTest::newRow("nothing trusted") << QString() << false;
        QTest::newRow("the presented certificate") << u"self"_s << true;
        QTest::newRow("another certificate") << u"self2"_s << false;
    }
    // Each row starts from an empty trust store, stores at most one fingerprint and then sends
    // over STARTTLS with stRequired to a peer showing "self".
    void trust()
    {
        QFETCH(QString, trusted);
        QFETCH(bool, delivered);
        const QString ini = m_tmp.filePath(u"Quorvane.ini"_s);
        // The file is shared with setUp's TrustIni; removing it keeps one row's stored fingerprint
        // from affecting the next.
        QFile::remove(ini);
        SmtpPeer peer(u"smtpserver.py"_s, QStringList{u"--tls"_s, u"starttls"_s} + tlsArgs(u"self"_s));
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        const QString presented =
            SmtpTrust::Fingerprint(QSslCertificate::fromPath(cert(u"self.pem"_s)).value(0).toDer());
        // 64 characters, the same length trustStore uses for stored fingerprints.
        QCOMPARE(presented.size(), 64);
        if (!trusted.isEmpty()) {
            const QString fp =
                SmtpTrust::Fingerprint(QSslCertificate::fromPath(cert(trusted + u".pem"_s)).value(0).toDer());
            // Stored as "LocalHost" while the mailer connects to "localhost", so the lookup must
            // ignore case, as trustStore also checks.
            QVERIFY(SmtpTrust::Add(ini, u"LocalHost"_s, peer.Port(), fp));
        }
        TmMailer m;
        setUp(m, peer.Port(), stRequired);
        QCOMPARE(m.Send(), delivered);
        // A message is recorded exactly when Send succeeds.
        QCOMPARE(!peer.Message().isEmpty(), delivered);
        if (delivered) {
            QVERIFY(m.CertificateProblem().IsEmpty());
            return;
        }
        // On refusal the problem names the host and port the mailer used, the presented
        // certificate's fingerprint, a reason and the subject, and the fingerprint is also logged
        // so it can be copied into the trust store.
        const TCertificateProblem p = m.CertificateProblem();
        QCOMPARE(p.Host, u"localhost"_s);
        QCOMPARE(int(p.Port), peer.Port());
        QCOMPARE(p.Sha256, presented);
        QVERIFY(p.Reasons.contains(u"self-signed certificate"_s));
        QVERIFY(p.Subject.contains(u"CN=localhost"_s));
        QVERIFY(fileBytes(logFile()).contains(presented.toLatin1()));
    }

    // The client certificate is presented when certificate and key are both given.
    void clientCertificate_data()
    {
        QTest::addColumn<bool>("withCertificate");
        QTest::newRow("presented") << true;
        QTest::newRow("missing") << false;
    }
    // The peer demands a client certificate signed by the test CA; wronghost.pem qualifies because
    // only its signer matters, and its commonName wrong.example proves which certificate arrived.
    void clientCertificate()
    {
        QFETCH(bool, withCertificate);
        SmtpPeer peer(u"smtpserver.py"_s,
                      QStringList{u"--tls"_s, u"implicit"_s, u"--client-ca"_s, cert(u"ca.pem"_s)} +
                          tlsArgs(u"good"_s));
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port(), stImplicit);
        if (withCertificate) {
            // Starts from the settings setUp made, so CaFile and TrustIni stay in place and only
            // the client pair is added.
            TMailerTls tls = m.Tls();
            tls.CertFile = cert(u"wronghost.pem"_s);
            tls.KeyFile = cert(u"wronghost.key"_s);
            m.SetTls(tls);
        }
        QCOMPARE(m.Send(), withCertificate);
        // Without it the server ends the connection (with TLS 1.3 only after the handshake).
        QCOMPARE(peer.Message()[u"client_cert"][u"commonName"].toString(),
                 withCertificate ? u"wrong.example"_s : QString());
    }

    // Exercises the trust store helpers directly on their own file.
    void trustStore()
    {
        const QString ini = m_tmp.filePath(u"trust.ini"_s);
        const QString fp = QString(64, u'a');
        // "12AB" is not a full fingerprint, so nothing is stored.
        QVERIFY(!SmtpTrust::Add(ini, u"mail.example"_s, 465, u"12AB"_s));
        // Host and fingerprint are stored in one form: the lookup with "mail.example" finds the
        // entry and returns the lowercase 'a's as uppercase 'A's.
        QVERIFY(SmtpTrust::Add(ini, u"Mail.Example"_s, 465, fp));
        QVERIFY(SmtpTrust::Add(ini, u"other.example"_s, 25, QString(64, u'B')));
        QCOMPARE(SmtpTrust::Find(ini, u"mail.example"_s, 465), QString(64, u'A'));
        // Entries are keyed by host and port, so port 587 finds nothing.
        QCOMPARE(SmtpTrust::Find(ini, u"mail.example"_s, 587), QString());
        QCOMPARE(SmtpTrust::List(ini).size(), 2);
        // List gives the key as host:port with the normalized host.
        QCOMPARE(SmtpTrust::List(ini).first(), (SmtpTrust::Entry{u"mail.example:465"_s, QString(64, u'A')}));
        QVERIFY(SmtpTrust::Remove(ini, u"mail.example"_s, 465));
        QCOMPARE(SmtpTrust::Find(ini, u"mail.example"_s, 465), QString());
        QCOMPARE(SmtpTrust::List(ini).size(), 1);
        QString normalized, host;
        int port = 0;
        // QString(32,'a') with each "aa" replaced by "aa:" becomes sixteen "aa:" groups, 48
        // characters; with 32 'b's appended, normalizing removes the colons and uppercases, giving
        // 32 'A's and 32 'B's.
        QVERIFY(SmtpTrust::NormalizeFingerprint(
            QString(32, u'a').replace(u"aa"_s, u"aa:"_s) + QString(32, u'b'), &normalized));
        QCOMPARE(normalized, QString(32, u'A') + QString(32, u'B'));
        // A bracketed IPv6 host is returned without brackets and with the port after the closing
        // bracket.
        QVERIFY(SmtpTrust::ParseHostPort(u"[::1]:465"_s, &host, &port));
        QCOMPARE(host, u"::1"_s);
        QCOMPARE(port, 465);
        // A host without a port is not accepted.
        QVERIFY(!SmtpTrust::ParseHostPort(u"mail.example"_s, &host, &port));

        // A fresh account: the settings folder is made; a settings file that cannot be read
        // is left as it is.
        const QString fresh = m_tmp.filePath(u"fresh/Quorvane6/Quorvane.ini"_s);
        // The two parent folders do not exist yet; Add must create them.
        QVERIFY(SmtpTrust::Add(fresh, u"mail.example"_s, 465, fp));
        QCOMPARE(SmtpTrust::Find(fresh, u"mail.example"_s, 465), QString(64, u'A'));
        // Removes every permission so the file cannot be read; the next check is skipped if the
        // process can still open it.
        QVERIFY(QFile::setPermissions(fresh, QFileDevice::Permissions()));
        if (!QFile(fresh).open(QIODevice::ReadOnly)) { // root reads anything
            QString error;
            QVERIFY(!SmtpTrust::Add(fresh, u"other.example"_s, 25, fp, &error));
            QVERIFY(!error.isEmpty());
        }
        // Gives the owner read and write again on the file.
        QVERIFY(QFile::setPermissions(fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    // A refused recipient ends the transaction or is skipped, as chosen.
    void recipients_data()
    {
        QTest::addColumn<bool>("continueOnFailure");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QStringList>("delivered"); // empty: no message
        QTest::addColumn<QStringList>("failed");
        const QStringList three = {u"a@example.test"_s, u"bad@example.test"_s, u"c@example.test"_s};
        // The second address carries CR LF and a second RCPT command; it must neither reach the
        // wire nor split the command.
        const QStringList evil = {u"a@example.test"_s, u"x@example.test>\r\nRCPT TO:<y@example.test"_s};
        QTest::newRow("refused, stop")
            << false << three << QStringList() << QStringList{u"bad@example.test"_s};
        QTest::newRow("refused, continue")
            << true << three << QStringList{u"a@example.test"_s, u"c@example.test"_s}
            << QStringList{u"bad@example.test"_s};
        // With continue chosen but no recipient accepted, no message is sent.
        QTest::newRow("all refused, continue") << true << QStringList{u"bad@example.test"_s} << QStringList()
                                               << QStringList{u"bad@example.test"_s};
        // The reported address is the one with CR and LF removed, and it is refused; with stop, no
        // message follows.
        QTest::newRow("injected command, stop")
            << false << evil << QStringList() << QStringList{u"x@example.test>RCPT TO:<y@example.test"_s};
        QTest::newRow("injected command, continue")
            << true << evil << QStringList{u"a@example.test"_s}
            << QStringList{u"x@example.test>RCPT TO:<y@example.test"_s};
        // The address with a blank is reported failed while the next one is still delivered.
        QTest::newRow("blank in address")
            << true << QStringList{u"a b@example.test"_s, u"c@example.test"_s}
            << QStringList{u"c@example.test"_s} << QStringList{u"a b@example.test"_s};
    }
    void recipients()
    {
        QFETCH(bool, continueOnFailure);
        QFETCH(QStringList, recipients);
        QFETCH(QStringList, delivered);
        QFETCH(QStringList, failed);
        SmtpPeer peer(u"smtpserver.py"_s, {u"--refuse"_s, u"bad@example.test"_s});
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TMailAddresses to;
        for (const QString &r : recipients)
            to << TMailAddress(r);
        TmMailer m;
        setUp(m, peer.Port());
        m.SetRecipients(to);
        m.SetContinueOnFailedRecipient(continueOnFailure);
        // Send fails in every row, including those where some recipients received the mail,
        // because any failed recipient is an error.
        QVERIFY(!m.Send());
        QStringList errors;
        for (const TSendError &e : m.ErrorList()) {
            QCOMPARE(e.ErrType, seFailedRecipient);
            errors << e.ErrMsg;
        }
        QCOMPARE(errors, failed);
        QCOMPARE(jsonStrings(peer.Message()[u"rcpt_tos"]), delivered);
        // The injected address never appears in anything the peer received.
        QVERIFY(!peer.Raw().contains("y@example.test"));
        QVERIFY(!fileBytes(logFile()).contains("y@example.test>"));
    }

    // What a mail reader sees: names, subject, body, attachments byte for byte, no Bcc.
    void message()
    {
        // Each --show-header makes the peer report that header's value under a "header:Name" key.
        SmtpPeer peer(u"smtpserver.py"_s, QStringList{u"--show-header"_s, u"X-Note"_s, u"--show-header"_s,
                                                      u"User-Agent"_s, u"--show-header"_s, u"Sender"_s});
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        const QString dir = m_tmp.filePath(u"attach"_s);
        QDir().mkpath(dir);
        // 300001 random bytes: 300001 = 3·100000 + 1, so the base64 ends with padding, and random
        // data can hold every byte value.
        QByteArray binary(300001, Qt::Uninitialized);
        for (char &c : binary)
            c = char(QRandomGenerator::global()->bounded(256));
        // CR LF, a line starting with a dot, a lone LF and no final line end; all must come back
        // byte for byte.
        const QByteArray text = "line one\r\n.dot line\nlast line without end";
        QVERIFY(writeFile(dir + u"/Bericht Übersicht 2026.pdf"_s, binary));
        QVERIFY(writeFile(dir + u"/notes.txt"_s, text));
        // The file name itself contains '|'; in "data|1.bin|pdf" the last field is the type,
        // expected as application/pdf, and the name stays "data|1.bin".
        QVERIFY(writeFile(dir + u"/data|1.bin"_s, QByteArray("\x00\x01\x02", 3)));
        // An empty attachment; its content type is not checked.
        QVERIFY(writeFile(dir + u"/empty.dat"_s, QByteArray()));

        TmMailer m;
        setUp(m, peer.Port());
        m.SetContentType(ctUtf8);
        // The comma in the display name forces it into quotes, as the expected From value shows.
        m.SetFrom({u"Jürgen Müller, Backup"_s, u"juergen@example.test"_s});
        m.SetRecipients({TMailAddress(u"Ærø Ĳssel"_s, u"to@example.test"_s)});
        m.SetCCList({TMailAddress(u"cc@example.test"_s)});
        // The Bcc address is an envelope recipient, so three RCPTs go out, but it must not appear
        // in the message bytes.
        m.SetBCCList({TMailAddress(u"hidden@example.test"_s)});
        // Long and beyond Latin-1, so it must be encoded and folded and still decode to the same
        // text.
        const QString subject =
            u"Sicherung läuft – 日本語 ✓ with a rather long subject that needs folding at some point"_s;
        m.SetSubject(subject);
        // The lone ".", "..two dots" and ".start" need dot stuffing; the last line is 1200 'x'
        // plus 'ü', longer than 998 octets.
        const QStringList body = {u"Grüße aus der Sicherung."_s, u"."_s, u"..two dots"_s, u".start"_s,
                                  QString(1200, u'x') + u"ü"_s};
        m.SetBody(body);
        // Clears the headers set by default, so only the four below are added.
        m.ClearExtraHeaders();
        m.AddExtraHeader(u"User-Agent"_s, u"Quillbox 1.0.0"_s);
        // A header with an empty value is left out.
        m.AddExtraHeader(u"Reply-To"_s, QString());
        m.AddExtraHeader(u"Sender"_s, u"Jürgen Müller <sender@example.test>"_s);
        // The CR LF in the value is removed, so it becomes "oneInjected: yes" rather than a second
        // header.
        m.AddExtraHeader(u"X-Note"_s, u"one\r\nInjected: yes"_s);
        m.SetAttachments({dir + u"/Bericht Übersicht 2026.pdf"_s, dir + u"/notes.txt|text/plain"_s,
                          dir + u"/data|1.bin|pdf"_s, dir + u"/empty.dat"_s});
        // size starts at -1 and done at 0, so the equality below holds only if both signals fired
        // and reported the same total.
        qint64 size = -1, done = 0;
        bool ended = false;
        connect(&m, &TmMailer::beginSend, this, [&](qint64 s) { size = s; });
        connect(&m, &TmMailer::sending, this, [&](qint64 d) { done = d; });
        connect(&m, &TmMailer::endSend, this, [&] { ended = true; });
        QVERIFY2(m.Send(), qPrintable(errorText(m.ErrorList())));
        QVERIFY(ended);
        QCOMPARE(done, size);

        const QJsonObject msg = peer.Message();
        QCOMPARE(msg[u"defects"].toArray().size(), 0);
        QCOMPARE(msg[u"subject"].toString(), subject);
        QCOMPARE(msg[u"from"].toString(), u"\"Jürgen Müller, Backup\" <juergen@example.test>"_s);
        QCOMPARE(msg[u"to"].toString(), u"Ærø Ĳssel <to@example.test>"_s);
        QCOMPARE(msg[u"cc"].toString(), u"cc@example.test"_s);
        // To, Cc and Bcc each give one envelope recipient.
        QCOMPARE(jsonStrings(msg[u"rcpt_tos"]).size(), 3);
        QVERIFY(!peer.Raw().contains("hidden@"));
        const QStringList headers = jsonStrings(msg[u"headers"]);
        QVERIFY(!headers.contains(u"Reply-To"_s, Qt::CaseInsensitive));
        QVERIFY(!headers.contains(u"Injected"_s, Qt::CaseInsensitive));
        QCOMPARE(msg[u"header:X-Note"].toString(), u"oneInjected: yes"_s);
        QCOMPARE(msg[u"header:User-Agent"].toString(), u"Quillbox 1.0.0"_s);
        QCOMPARE(msg[u"header:Sender"].toString(), u"Jürgen Müller <sender@example.test>"_s);
        // A line over 998 octets is sent quoted-printable even where 8bit would be taken.
        QVERIFY(!jsonStrings(msg[u"mail_options"]).contains(u"BODY=8BITMIME"_s));
        // The SIZE option sent with MAIL FROM equals the total that beginSend reported.
        QCOMPARE(jsonStrings(msg[u"mail_options"]).first(), u"SIZE="_s + QString::number(size));

        const QJsonArray texts = msg[u"texts"].toArray();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0][u"charset"].toString(), u"utf-8"_s);
        QCOMPARE(texts[0][u"cte"].toString(), u"quoted-printable"_s);
        // The peer returns the text with CR LF line ends; after normalizing, it must equal the
        // lines joined with LF plus a final LF.
        QCOMPARE(texts[0][u"text"].toString().replace(u"\r\n"_s, u"\n"_s), body.join(u'\n') + u'\n');

        const QJsonArray att = msg[u"attachments"].toArray();
        QCOMPARE(att.size(), 4);
        const QList<std::tuple<QString, QString, QByteArray>> expected = {
            {u"Bericht Übersicht 2026.pdf"_s, u"application/pdf"_s, binary},
            {u"notes.txt"_s, u"text/plain"_s, text},
            {u"data|1.bin"_s, u"application/pdf"_s, QByteArray("\x00\x01\x02", 3)},
            {u"empty.dat"_s, QString(), QByteArray()}};
        for (int i = 0; i < 4; ++i) {
            const auto &[name, type, bytes] = expected[i];
            QCOMPARE(att[i][u"filename"].toString(), name);
            if (!type.isEmpty())
                QCOMPARE(att[i][u"content_type"].toString(), type);
            QCOMPARE(att[i][u"cte"].toString(), u"base64"_s);
            // The peer saves each decoded part and reports its path under "file", so the contents
            // are compared byte for byte.
            QCOMPARE(fileBytes(att[i][u"file"].toString()), bytes);
        }
        const QByteArray log = fileBytes(logFile());
        // The message body is logged only as a placeholder with its byte count; no body text
        // reaches the log.
        QVERIFY(log.contains("<message of " + QByteArray::number(size) + " bytes>"));
        QVERIFY(!log.contains("Grüße"));
    }

    // Short text lines: 8bit where the server takes it, else quoted-printable; dots stuffed.
    void textEncoding_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("textEncoding");
        QTest::newRow("8BITMIME") << QStringList() << u"8bit"_s;
        QTest::newRow("no 8BITMIME") << QStringList{u"--no-8bitmime"_s} << u"quoted-printable"_s;
    }
    void textEncoding()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, textEncoding);
        SmtpPeer peer(u"smtpserver.py"_s, serverArgs);
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port());
        // "Größe" fits Latin-1, so the default content type gives iso-8859-1; the dot lines need
        // stuffing, and the trailing blank in "end " must survive the encoding.
        const QStringList body = {u"Größe: 3 MB"_s, u"."_s, u"..."_s, u".x"_s, u"end "_s};
        m.SetBody(body);
        QString subject;
        // Thirty words: word0 to word9 take six characters each with the blank and word10 to
        // word29 seven each, 200 in all and 199 after trimming, long enough that the header must
        // be folded.
        for (int i = 0; i < 30; ++i)
            subject += u"word"_s + QString::number(i) + u' ';
        m.SetSubject(subject.trimmed());
        QVERIFY2(m.Send(), qPrintable(errorText(m.ErrorList())));
        const QJsonObject msg = peer.Message();
        QCOMPARE(msg[u"subject"].toString(), subject.trimmed());
        // A fold shows up as CR LF followed by a blank before the next word.
        QVERIFY(peer.Raw().contains("\r\n word"));
        const QJsonObject t = msg[u"texts"].toArray()[0].toObject();
        QCOMPARE(t[u"charset"].toString(), u"iso-8859-1"_s);
        QCOMPARE(t[u"cte"].toString(), textEncoding);
        QCOMPARE(t[u"text"].toString().replace(u"\r\n"_s, u"\n"_s), body.join(u'\n') + u'\n');
        // BODY=8BITMIME is announced exactly when the text goes out as 8bit.
        QCOMPARE(jsonStrings(msg[u"mail_options"]).contains(u"BODY=8BITMIME"_s), textEncoding == u"8bit"_s);
    }

    // Charsets and parts for each content type.
    void contentTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QStringList>("parts"); // content type; charset
        QTest::newRow("ascii, Latin-1 text")
            << int(ctAscii) << u"Grüße"_s << true << QStringList{u"text/plain;iso-8859-1"_s};
        // Ĳ and the en dash are outside Latin-1, so the text is sent as utf-8.
        QTest::newRow("ascii, text beyond Latin-1")
            << int(ctAscii) << u"Ĳssel – ok"_s << true << QStringList{u"text/plain;utf-8"_s};
        QTest::newRow("utf8") << int(ctUtf8) << u"Grüße"_s << true << QStringList{u"text/plain;utf-8"_s};
        // A plain part and an HTML part, in that order, both in Latin-1.
        QTest::newRow("html with text") << int(ctHtml) << u"Grüße"_s << true
                                        << QStringList{u"text/plain;iso-8859-1"_s, u"text/html;iso-8859-1"_s};
        // Without body lines only the HTML part is sent.
        QTest::newRow("html alone") << int(ctHtml) << u"Grüße"_s << false
                                    << QStringList{u"text/html;iso-8859-1"_s};
    }
    void contentTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, withBody);
        QFETCH(QStringList, parts);
        SmtpPeer peer(u"smtpserver.py"_s, {u"--show-header"_s, u"X-Priority"_s});
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port());
        m.SetContentType(TContentType(type));
        m.SetBody(withBody ? QStringList{text} : QStringList());
        // The HTML body is set in every row, but for ctAscii and ctUtf8 only a plain part is
        // expected.
        m.SetHTMLBody({u"<p>"_s + text + u"</p>"_s});
        // High priority is expected as "2 (High)" in X-Priority.
        m.SetPriority(mpHigh);
        QVERIFY2(m.Send(), qPrintable(errorText(m.ErrorList())));
        const QJsonObject msg = peer.Message();
        QCOMPARE(msg[u"header:X-Priority"].toString(), u"2 (High)"_s);
        QStringList seen;
        for (const QJsonValue &t : msg[u"texts"].toArray()) {
            seen << t[u"content_type"].toString() + u';' + t[u"charset"].toString();
            QVERIFY(t[u"text"].toString().contains(text));
        }
        QCOMPARE(seen, parts);
    }

    // The scripted peer: silence, a refused EHLO, a forged reply before STARTTLS, old TLS only.
    void scripted_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("secure");
        QTest::addColumn<int>("errType"); // -1: delivered
        QTest::addColumn<QString>("errText");
        QTest::addColumn<QByteArray>("peerSaw");
        // The peer never greets; with the 1 s read timeout the error names 1 second.
        QTest::newRow("silence") << u"silent"_s << int(stNone) << int(seSmtp)
                                 << u"did not answer within 1 seconds"_s << QByteArray();
        // After EHLO is refused the mailer falls back to HELO with its default name and still
        // delivers.
        QTest::newRow("EHLO refused")
            << u"ehlo-refused"_s << int(stNone) << -1 << QString() << QByteArray("HELO Test\n");
        // The peer sends a forged reply before switching to TLS; the mailer must drop those bytes,
        // send EHLO again inside TLS and then deliver.
        QTest::newRow("forged reply before TLS")
            << u"inject"_s << int(stRequired) << -1 << QString() << QByteArray("TLS\nEHLO Test\nMAIL FROM");
        // The handshake fails; the peer records "handshake failed".
        QTest::newRow("TLS 1.1 only") << u"tls11"_s << int(stImplicit) << int(seNoSecure)
                                      << u"TLS handshake"_s << QByteArray("handshake failed");
        // The peer answers with text that is not an SMTP reply.
        QTest::newRow("no SMTP reply")
            << u"garbage"_s << int(stNone) << int(seSmtp) << u"sent an invalid reply"_s << QByteArray();
        // More than the sockets of both sides can hold.
        QTest::newRow("stalled data") << u"stall"_s << int(stNone) << int(seSmtp)
                                      << u"stalled for 1 seconds"_s << QByteArray("stalled\n");
    }
    void scripted()
    {
        QFETCH(QString, mode);
        QFETCH(int, secure);
        QFETCH(int, errType);
        QFETCH(QString, errText);
        QFETCH(QByteArray, peerSaw);
        // The scripted peer takes the mode name first and the CA-signed localhost certificate for
        // its TLS modes.
        SmtpPeer peer(u"smtpscript.py"_s, QStringList{mode} + tlsArgs(u"good"_s));
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port(), TSecTransfer(secure));
        // One second keeps the timeout rows short and gives the "1 seconds" in the expected
        // messages.
        m.SetReadTimeout(1000);
        m.SetWriteTimeout(1000);
        if (mode == u"stall"_s) {
            const QString big = m_tmp.filePath(u"stall.bin"_s);
            // 24 × 1024 × 1024 = 25165824 bytes.
            QVERIFY(writeFile(big, QByteArray(24 * 1024 * 1024, 'z')));
            m.SetAttachments({big});
        }
        const bool sent = m.Send();
        // errType -1 marks the rows where the mail must go through.
        QCOMPARE(sent, errType < 0);
        if (errType >= 0) {
            QCOMPARE(m.ErrorList().size(), 1);
            QCOMPARE(int(m.ErrorList()[0].ErrType), errType);
            QVERIFY2(m.ErrorList()[0].ErrMsg.contains(errText), qPrintable(m.ErrorList()[0].ErrMsg));
        }
        if (!peerSaw.isEmpty()) {
            // Polls with the event loop running, because the peer may write its command record
            // only after Send has returned.
            QTRY_VERIFY2(peer.Commands().contains(peerSaw), peer.Commands().constData());
        }
        if (mode == u"inject"_s)
            QVERIFY(fileBytes(logFile()).contains("unencrypted bytes after the STARTTLS answer dropped"));
    }

    // The silent peer keeps Send waiting for a greeting, up to setUp's 20 s, so the 50 ms timer
    // fires first; it can only fire because Send processes events while it waits.
    void cancel()
    {
        SmtpPeer peer(u"smtpscript.py"_s, {u"silent"_s});
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port());
        QTimer::singleShot(50, &m, &TmMailer::Cancel);
        QVERIFY(!m.Send());
        // Cancelling yields exactly this one error.
        QCOMPARE(m.ErrorList(), (TSendErrors{{seUnknown, u"Sending was cancelled."_s}}));
        QVERIFY(!m.IsSending());
    }

    // Settings that cannot make a valid mail are refused before any connection.
    void refusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("errText");
        QTest::newRow("port") << u"port"_s << u"The port 0 is not valid."_s;
        QTest::newRow("no recipient") << u"recipients"_s << u"The mail has no recipient."_s;
        // The blank makes the sender address invalid.
        QTest::newRow("sender") << u"sender"_s << u"The sender address \"a b@example.test\" is not valid."_s;
        QTest::newRow("header name") << u"header"_s << u"The header name \"Bad Name\" is not valid."_s;
        // Bcc is reserved for the mailer, so it cannot be added as an extra header.
        QTest::newRow("reserved header")
            << u"bcc"_s << u"The header \"Bcc\" is written by the mailer itself."_s;
    }
    void refusedBeforeConnecting()
    {
        QFETCH(QString, what);
        QFETCH(QString, errText);
        // This peer would accept a delivery, as in scripted's "EHLO refused" row, so its empty
        // command record shows the mailer never sent a command.
        SmtpPeer peer(u"smtpscript.py"_s, {u"ehlo-refused"_s});
        QVERIFY2(peer.Port() > 0, qPrintable(peer.Error()));
        TmMailer m;
        setUp(m, peer.Port());
        if (what == u"port"_s)
            m.SetPort(0);
        else if (what == u"recipients"_s)
            m.SetRecipients({});
        else if (what == u"sender"_s)
            m.SetFrom({u"a b@example.test"_s});
        else if (what == u"header"_s)
            m.AddExtraHeader(u"Bad Name"_s, u"x"_s);
        else
            m.AddExtraHeader(u"Bcc"_s, u"x@example.test"_s);
        QVERIFY(!m.Send());
        QCOMPARE(m.ErrorList(), (TSendErrors{{seUnknown, errText}}));
        QVERIFY(peer.Commands().isEmpty());
    }

    // Port 1 has no server; the failing availability check must stop the send first, with a
    // generic error for the user and the reason only in the log.
    void tlsUnavailable()
    {
        TmMailer m;
        setUp(m, 1, stExplicit);
        m.SetTlsAvailableCheck([](QString *reason) {
            *reason = u"no TLS backend in this test"_s;
            return false;
        });
        QVERIFY(!m.Send());
        QCOMPARE(m.ErrorList(), (TSendErrors{{seNoSecure, u"Error creating SSL session."_s}}));
        const QByteArray log = fileBytes(logFile());
        QVERIFY(log.contains("Error creating SSL session."));
        QVERIFY(log.contains("no TLS backend in this test"));
    }

    // Writes the message to a file without connecting, so port 25 needs no server.
    void saveToFile()
    {
        TmMailer m;
        setUp(m, 25);
        m.SetBCCList({TMailAddress(u"hidden@example.test"_s)});
        m.SetAttachments({cert(u"ca.pem"_s)});
        const QString file = m_tmp.filePath(u"saved.eml"_s);
        QVERIFY(m.SaveToFile(file));
        const QByteArray saved = fileBytes(file);
        QVERIFY(saved.startsWith("From: Backup <backup@example.test>\r\n"));
        QVERIFY(saved.contains("Content-Type: multipart/mixed;"));
        // The attachment's disposition is folded, with the file name on a continuation line.
        QVERIFY(saved.contains(
            "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n filename=\"ca.pem\""));
        QVERIFY(!saved.contains("hidden@"));
        // A save that fails on a missing attachment reports the file and leaves the earlier saved
        // file unchanged.
        m.SetAttachments({m_tmp.filePath(u"missing.txt"_s)});
        QVERIFY(!m.SaveToFile(file));
        QVERIFY(m.ErrorList().value(0).ErrMsg.contains(u"missing.txt"_s));
        QCOMPARE(fileBytes(file), saved);
    }

    // Defaults of a fresh mailer and of the TLS settings built from a settings folder.
    void defaults()
    {
        TmMailer m;
        QCOMPARE(m.Port(), 25);
        QCOMPARE(m.HeloName(), u"Test"_s);
        QCOMPARE(m.ContentType(), ctAscii);
        QCOMPARE(m.ReadTimeout(), 30000);
        QVERIFY(!m.ContinueOnFailedRecipient());
        // Follows XDG_CACHE_HOME as set in initTestCase.
        QCOMPARE(TmMailer::DefaultLogname(), m_tmp.filePath(u"cache/quorvane/SmtpLog.txt"_s));
        const QString folder = m_tmp.filePath(u"suite"_s);
        QDir().mkpath(folder);
        QVERIFY(writeFile(folder + u"/quorvaneroot.pem"_s, "x"));
        QVERIFY(writeFile(folder + u"/quorvane.crt"_s, "x"));
        TMailerTls tls = TMailerTls::FromSettingsFolder(folder);
        QCOMPARE(tls.CaFile, folder + u"/quorvaneroot.pem"_s);
        // A certificate file alone is not taken; it needs the key beside it.
        QVERIFY(tls.CertFile.isEmpty()); // no key beside it
        QCOMPARE(tls.TrustIni, folder + u"/Quorvane.ini"_s);
        QVERIFY(writeFile(folder + u"/quorvane.key"_s, "x"));
        tls = TMailerTls::FromSettingsFolder(folder);
        QCOMPARE(tls.KeyFile, folder + u"/quorvane.key"_s);
    }
};

// Runs the tests with a non-GUI application object, which provides the event loop that the
// signals, timers and QTRY_VERIFY2 need.
QTEST_GUILESS_MAIN(TestMailer)
#include "tst_mailer.moc"
