/*
 * Runs one SMTP delivery synchronously on top of Qt's asynchronous sockets: Run checks the
 * addresses and builds the message, connects (plain, STARTTLS or implicit TLS), greets, logs in
 * when a login is set, drives MAIL, RCPT and DATA, and ends with QUIT. Every wait goes through
 * waitFor, which spins a local event loop woken by socket signals, the timer or Cancel, and turns
 * a timeout, close, socket error or cancellation into one recorded error. Received bytes collect
 * in m_in and takeReply parses them. Errors go to the mailer's m_errors through fail, and m_fatal
 * marks a connection that must not get QUIT.
 */
#include "smtpsession.h"

#include "mimetext.h"

#include "foundation/translate.h"

#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// Sent data waits in the socket up to this much before the next chunk is made.
constexpr qint64 kHighWater = 1024 * 1024;
// Once more than kHighWater bytes wait in the socket, sending pauses until they fall to this, so
// data goes out in bursts rather than one chunk per wake.
constexpr qint64 kLowWater = 256 * 1024;
// A reply longer than this is no SMTP reply; waiting for its end would only use memory.
constexpr qsizetype kMaxReply = 1024 * 1024;

// Invalid UTF-8 becomes replacement characters and control characters become blanks, so a server
// line cannot break the log's one-line-per-entry form.
QString printable(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

// Doubles a "." that begins a line, so the data cannot end early.
QByteArray dotStuff(const QByteArray &chunk, bool *lineStart)
{
    // A chunk can begin a line only if the previous chunk ended with LF; lineStart carries that
    // across chunks. Example: chunks "a\r\n" and ".b" are sent as "a\r\n" and "..b".
    const bool startsLine = *lineStart && chunk.startsWith('.');
    *lineStart = chunk.endsWith('\n');
    if (!startsLine && !chunk.contains("\n."))
        return chunk;
    QByteArray out;
    out.reserve(chunk.size() + 64);
    qsizetype pos = 0;
    if (startsLine)
        out += '.';
    for (;;) {
        const qsizetype hit = chunk.indexOf("\n.", pos);
        if (hit < 0)
            break;
        // Copies up to and including the LF, then inserts the extra dot before the original one.
        out.append(chunk.constData() + pos, hit + 1 - pos);
        out += '.';
        pos = hit + 1;
    }
    out.append(chunk.constData() + pos, chunk.size() - pos);
    return out;
}

// Keeps only printable ASCII without blanks; if nothing is left, the EHLO name is "localhost".
QByteArray heloName(const QString &name)
{
    QByteArray out;
    for (QChar c : name)
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            out += char(c.unicode());
    return out.isEmpty() ? QByteArray("localhost") : out;
}

} // namespace

// Joins the text after the code of every line. Example: "550-No such" and "550 user" give "550 No
// such user".
QString SmtpSession::Reply::Text() const
{
    QStringList parts;
    for (const QByteArray &l : Lines)
        parts << printable(l).trimmed();
    return (QString::number(Code) + u' ' + parts.join(u' ')).trimmed();
}

SmtpSession::SmtpSession(TmMailer *mailer) : m_mailer(mailer)
{
    // The single-shot timer ends one waitFor round when its time left runs out, by quitting the
    // local loop through wake.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmtpSession::wake);
}

SmtpSession::~SmtpSession()
{
    // Disconnecting first keeps the signals raised by abort from reaching lambdas that use this
    // session while it is destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// Bcc is not copied, so blind recipients appear only in RCPT commands.
MimeContent SmtpSession::ContentOf(const TmMailer &m)
{
    MimeContent c;
    c.From = m.m_from;
    c.To = m.m_recipients;
    c.Cc = m.m_cc;
    c.Subject = m.m_subject;
    c.Body = m.m_body;
    c.HtmlBody = m.m_htmlBody;
    c.ContentType = m.m_contentType;
    c.Priority = m.m_priority;
    c.ExtraHeaders = m.m_extraHeaders;
    c.Attachments = m.m_attachments;
    return c;
}

QString SmtpSession::peer() const
{
    return m_mailer->m_host + u':' + QString::number(m_mailer->m_port);
}

void SmtpSession::fail(TSendErrorType type, const QString &message, bool log)
{
    // While m_quiet is set (during QUIT) nothing is recorded, so a failing goodbye adds no error
    // to a mail that was accepted.
    if (m_quiet)
        return;
    m_mailer->m_errors.append({type, message});
    if (log)
        m_log.Line("E:",
                   type == seFailedRecipient ? _("Could not deliver mail to %1!").arg(message) : message);
}

void SmtpSession::wake()
{
    // Only a running loop is quit; a signal outside waitFor just leaves its flag or data for the
    // next done() check.
    if (m_loop.isRunning())
        m_loop.quit();
}

void SmtpSession::Cancel()
{
    // Takes effect at the next check in waitFor or in the sendData loop.
    m_cancelled = true;
    wake();
}

void SmtpSession::Run()
{
    TmMailer &m = *m_mailer;
    if (m.m_writeLogFile)
        m_log.Open(m.m_logname.isEmpty() ? TmMailer::DefaultLogname() : m.m_logname);
    // Indexed directly by m_secure.
    static const char *const modes[] = {"plain", "STARTTLS if offered", "STARTTLS required", "implicit TLS"};
    m_log.Line("I:",
               QStringLiteral("Sending mail via %1 (%2)").arg(peer(), QLatin1String(modes[m.m_secure])));

    if (m.m_port < 1 || m.m_port > 65535) {
        fail(seUnknown, _("The port %1 is not valid.").arg(m.m_port));
        return;
    }
    QStringList rcpt;
    if (!checkAddresses(&rcpt))
        return;
    // The message is built twice: here without 8bit to find unreadable attachments and bad headers
    // before connecting, and again in transaction once the server's 8BITMIME answer is known.
    QString error;
    // Attachments and headers are checked before a connection is made.
    if (!m_message.Build(m_content, false, &error)) {
        fail(seUnknown, error);
        return;
    }
    if (m.m_secure != stNone && !prepareTls())
        return;
    // When m_ssl is unset, a plain socket is created here.
    if (!m_ssl)
        m_socket = new QTcpSocket(this);

    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        // Bytes are only appended here; takeReply splits them into replies later.
        m_in += m_socket->readAll();
        wake();
    });
    connect(m_socket, &QTcpSocket::connected, m_mailer, &TmMailer::connected);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_tcpConnected = true;
        wake();
    });
    connect(m_socket, &QTcpSocket::disconnected, m_mailer, &TmMailer::disconnected);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_closed = true;
        wake();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // RemoteHostClosedError counts as a close, not an error; only the first other error text
        // is kept.
        if (e == QAbstractSocket::RemoteHostClosedError)
            m_closed = true;
        else if (m_socketError.isEmpty())
            m_socketError = m_socket->errorString();
        wake();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        // Lets a Write wait restart its stall clock.
        m_progress = true;
        wake();
    });

    if (connectToServer() && hello()) {
        bool ok = true;
        // In the STARTTLS modes on an unencrypted connection: upgrade when offered, fail when
        // required, otherwise go on in plain text with a log line.
        if (!encrypted() && (m.m_secure == stExplicit || m.m_secure == stRequired)) {
            if (m_caps.StartTls) {
                ok = startTls();
            } else if (m.m_secure == stRequired) {
                fail(seNoSecure,
                     _("The server %1 does not offer STARTTLS, but a secure connection is required.")
                         .arg(peer()));
                ok = false;
            } else {
                m_log.Line("I:", QStringLiteral("STARTTLS is not offered; the connection stays unencrypted"));
            }
        }
        // Never send without logging in when a login is configured.
        if (ok && !m.m_userId.isEmpty() && !m.m_password.isEmpty())
            ok = authenticate();
        if (ok && transaction(rcpt))
            m_log.Line("I:", QStringLiteral("Mail accepted"));
    }
    // endSend pairs with the beginSend emitted in sendData, so it is emitted only when data began.
    if (m_beganSend)
        Q_EMIT m_mailer->endSend();
    // Reached on success and failure alike, so the connection is always ended.
    quit();
}

bool SmtpSession::checkAddresses(QStringList *rcpt)
{
    TmMailer &m = *m_mailer;
    m_content = ContentOf(m);
    if (!MimeText::IsValidAddress(m.m_from.Address)) {
        fail(seUnknown,
             _("The sender address \"%1\" is not valid.").arg(MimeText::CleanHeaderValue(m.m_from.Address)));
        return false;
    }
    // Bcc addresses count here for RCPT only.
    const TMailAddresses all = m.m_recipients + m.m_cc + m.m_bcc;
    if (all.isEmpty()) {
        fail(seUnknown, _("The mail has no recipient."));
        return false;
    }
    bool bad = false;
    for (const TMailAddress &a : all) {
        if (!MimeText::IsValidAddress(a.Address)) {
            // Control characters or blanks must never reach a command or a header.
            fail(seFailedRecipient, MimeText::CleanHeaderValue(a.Address));
            bad = true;
            continue;
        }
        // Addresses that match case-insensitively get one RCPT, keeping the first spelling.
        bool seen = false;
        for (const QString &r : std::as_const(*rcpt))
            seen = seen || r.compare(a.Address, Qt::CaseInsensitive) == 0;
        if (!seen)
            rcpt->append(a.Address);
    }
    // To and Cc keep only valid entries, so a refused address never reaches a header.
    auto valid = [](const TMailAddresses &list) {
        TMailAddresses out;
        for (const TMailAddress &a : list)
            if (MimeText::IsValidAddress(a.Address))
                out.append(a);
        return out;
    };
    m_content.To = valid(m_content.To);
    m_content.Cc = valid(m_content.Cc);
    // An invalid address stops the mail unless m_continueOnFailedRecipient is set; even then at
    // least one valid recipient is needed.
    return !rcpt->isEmpty() && !(bad && !m.m_continueOnFailedRecipient);
}

bool SmtpSession::encrypted() const
{
    return m_ssl && m_ssl->isEncrypted();
}

qint64 SmtpSession::pending() const
{
    // With TLS both the plaintext queued for encryption and the encrypted bytes not yet sent
    // count.
    return m_ssl ? m_ssl->bytesToWrite() + m_ssl->encryptedBytesToWrite() : m_socket->bytesToWrite();
}

bool SmtpSession::waitFor(const std::function<bool()> &done, Wait kind, int timeoutMs)
{
    TmMailer &m = *m_mailer;
    int limit = timeoutMs;
    if (limit < 0)
        limit = kind == Wait::Connect ? m.m_connectTimeout
                : kind == Wait::Read  ? m.m_readTimeout
                                      : m.m_writeTimeout;
    if (limit <= 0)
        limit = 30000;
    QElapsedTimer since;
    since.start();
    m_progress = false;
    for (;;) {
        // done is checked before anything else, so a result already buffered wins over a later
        // close or error.
        if (done())
            return true;
        QString message;
        TSendErrorType type = seSmtp;
        if (m_cancelled) {
            type = seUnknown;
            message = _("Sending was cancelled.");
        } else if (m_handshaking && m_tcpConnected && (m_closed || !m_socketError.isEmpty())) {
            type = seNoSecure;
            const TCertificateProblem &p = m.m_certificateProblem;
            if (!p.IsEmpty())
                message = _("The certificate of %1 was refused: %2")
                              .arg(peer(), p.Reasons.join(QStringLiteral(", ")));
            else
                message = _("TLS handshake with %1 failed: %2")
                              .arg(peer(),
                                   m_socketError.isEmpty() ? _("the connection was closed") : m_socketError);
        } else if (m_badReply) {
            message = _("The server %1 sent an invalid reply.").arg(peer());
        } else if (!m_socketError.isEmpty()) {
            message =
                (kind == Wait::Connect ? _("Could not connect to %1: %2") : _("Connection to %1 failed: %2"))
                    .arg(peer(), m_socketError);
        } else if (m_closed) {
            message = _("The server %1 closed the connection.").arg(peer());
        } else {
            // Progress restarts the clock, so the write timeout limits a stall rather than the
            // whole upload.
            if (kind == Wait::Write && m_progress) {
                since.restart();
                m_progress = false;
            }
            const qint64 left = limit - since.elapsed();
            if (left > 0) {
                // Sleeps in the local loop until a wake or the time left runs out, then loops to
                // check again.
                m_timer.start(int(left));
                m_loop.exec();
                m_timer.stop();
                continue;
            }
            const QString seconds = QString::number(limit / 1000.0);
            message = kind == Wait::Connect
                          ? _("Could not connect to %1 within %2 seconds.").arg(peer(), seconds)
                      : kind == Wait::Read
                          ? _("The server %1 did not answer within %2 seconds.").arg(peer(), seconds)
                          : _("Sending to %1 stalled for %2 seconds.").arg(peer(), seconds);
        }
        // Any failure here makes the connection fatal, so quit sends no QUIT.
        m_fatal = true;
        fail(type, message);
        return false;
    }
}

bool SmtpSession::takeReply(Reply *reply)
{
    // Nothing is removed from m_in until the final line (code then blank) has arrived; incomplete
    // input returns false so waitFor keeps waiting.
    Reply r;
    QList<QByteArray> raw;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype nl = m_in.indexOf('\n', pos);
        if (nl < 0) {
            // No line end within 1 MiB ends the wait as an invalid reply.
            if (m_in.size() > kMaxReply)
                m_badReply = true;
            return false;
        }
        QByteArray line = m_in.mid(pos, nl - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl + 1;
        bool digits = line.size() >= 3;
        for (int i = 0; i < 3 && digits; ++i)
            digits = line[i] >= '0' && line[i] <= '9';
        const char sep = line.size() > 3 ? line[3] : ' ';
        const int code = digits ? line.left(3).toInt() : 0;
        // Each line needs three digits, then a blank, a hyphen or nothing, and every line the same
        // code. Example: "250-SIZE" then "250 OK" form one reply; "250-x" then "451 y" is invalid.
        if (!digits || (sep != ' ' && sep != '-') || (r.Code != 0 && code != r.Code)) {
            m_badReply = true;
            m_log.Line("S:", printable(line));
            return false;
        }
        r.Code = code;
        r.Lines.append(line.mid(4));
        raw.append(line);
        if (sep == ' ')
            break;
    }
    // Bytes after the reply stay in m_in for the next command.
    m_in.remove(0, pos);
    for (const QByteArray &l : raw)
        m_log.Line("S:", printable(l));
    *reply = r;
    return true;
}

bool SmtpSession::readReply(Reply *reply)
{
    return waitFor([&] { return takeReply(reply); }, Wait::Read);
}

bool SmtpSession::writeLine(const QByteArray &line, const QString &logText)
{
    // logText replaces the line in the log, so passwords and tokens appear masked.
    m_log.Line("C:", logText.isEmpty() ? printable(line) : logText);
    // write only queues the bytes; a negative result means the socket did not take them.
    if (m_socket->write(line + "\r\n") < 0) {
        m_fatal = true;
        fail(seSmtp, _("Connection to %1 failed: %2").arg(peer(), m_socket->errorString()));
        return false;
    }
    return true;
}

bool SmtpSession::command(const QByteArray &line, Reply *reply, const QString &logText)
{
    return writeLine(line, logText) && readReply(reply);
}

bool SmtpSession::connectToServer()
{
    TmMailer &m = *m_mailer;
    // Implicit TLS connects and handshakes in one step, so the connect timeout covers both.
    if (m.m_secure == stImplicit) {
        m_handshaking = true;
        m_ssl->connectToHostEncrypted(m.m_host, quint16(m.m_port));
        if (!waitFor([this] { return m_ssl->isEncrypted(); }, Wait::Connect))
            return false;
        m_handshaking = false;
        logTlsDetails();
    } else {
        m_socket->connectToHost(m.m_host, quint16(m.m_port));
        if (!waitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; }, Wait::Connect))
            return false;
    }
    m_log.Line("I:", QStringLiteral("Connected to %1").arg(peer()));
    Reply r;
    if (!readReply(&r))
        return false;
    // The server's greeting must be 220 before anything is sent.
    if (r.Code != 220) {
        fail(seSmtp, _("The server %1 does not accept mail: %2").arg(peer(), r.Text()));
        return false;
    }
    return true;
}

bool SmtpSession::hello()
{
    const QByteArray name = heloName(m_mailer->m_heloName);
    m_caps = Capabilities();
    Reply r;
    if (!command("EHLO " + name, &r))
        return false;
    if (r.Code == 250) {
        for (qsizetype i = 1; i < r.Lines.size(); ++i) {
            const QList<QByteArray> words = r.Lines[i].trimmed().toUpper().split(' ');
            const QByteArray key = words.value(0);
            if (key == "STARTTLS")
                m_caps.StartTls = true;
            else if (key == "8BITMIME")
                m_caps.EightBitMime = true;
            else if (key == "SIZE")
                m_caps.Size = true;
            else if (key == "AUTH" || key.startsWith("AUTH=")) {
                // Old servers announce "AUTH=LOGIN PLAIN" besides (or instead of) "AUTH LOGIN PLAIN".
                QList<QByteArray> mechs = words.mid(1);
                if (key.size() > 5)
                    mechs.prepend(key.mid(5));
                for (const QByteArray &mech : mechs)
                    if (!mech.isEmpty() && !m_caps.Auth.contains(QString::fromLatin1(mech)))
                        m_caps.Auth << QString::fromLatin1(mech);
            }
        }
        return true;
    }
    // A 5xx answer to EHLO falls back to HELO, which leaves the capabilities empty.
    if (r.Code >= 500) {
        if (!command("HELO " + name, &r))
            return false;
        if (r.Code == 250)
            return true;
    }
    fail(seSmtp, _("The server %1 refused the greeting: %2").arg(peer(), r.Text()));
    return false;
}

bool SmtpSession::startTls()
{
    Reply r;
    if (!command("STARTTLS", &r))
        return false;
    if (r.Code != 220) {
        fail(seNoSecure, _("The server %1 refused STARTTLS: %2").arg(peer(), r.Text()));
        return false;
    }
    // Whatever came with the answer was sent unencrypted by anyone on the way: it must not
    // be read as the answer to a later command.
    const qint64 dropped = m_in.size() + m_socket->bytesAvailable();
    m_socket->readAll();
    m_in.clear();
    if (dropped > 0)
        m_log.Line("I:",
                   QStringLiteral("%1 unencrypted bytes after the STARTTLS answer dropped").arg(dropped));
    // m_handshaking makes waitFor report a close or error as a TLS failure.
    m_handshaking = true;
    m_ssl->startClientEncryption();
    if (!waitFor([this] { return m_ssl->isEncrypted(); }, Wait::Read))
        return false;
    m_handshaking = false;
    logTlsDetails();
    // Capabilities announced before the handshake are forgotten; ask again.
    return hello();
}

bool SmtpSession::authenticate()
{
    static const QStringList secureOrder = {QStringLiteral("LOGIN"), QStringLiteral("PLAIN"),
                                            QStringLiteral("CRAM-MD5"), QStringLiteral("CRAM-SHA1")};
    // Without TLS a challenge-response mechanism keeps the password off the wire.
    static const QStringList plainOrder = {QStringLiteral("CRAM-MD5"), QStringLiteral("CRAM-SHA1"),
                                           QStringLiteral("LOGIN"), QStringLiteral("PLAIN")};
    QString mech;
    // The first mechanism in the chosen order that the server offers wins.
    for (const QString &candidate : encrypted() ? secureOrder : plainOrder)
        if (mech.isEmpty() && m_caps.Auth.contains(candidate))
            mech = candidate;
    if (mech.isEmpty()) {
        fail(seSmtp, _("Authentication Failed: ") +
                         _("the server offers no usable mechanism (%1).")
                             .arg(m_caps.Auth.isEmpty() ? _("none") : m_caps.Auth.join(u' ')));
        return false;
    }
    const QByteArray user = m_mailer->m_userId.toUtf8();
    const QByteArray password = m_mailer->m_password.toUtf8();
    const QString masked = QStringLiteral("****");
    Reply r;
    // Each step goes on only while the server answers 334; any other code ends the exchange and is
    // judged below.
    if (mech == u"LOGIN") {
        if (!command("AUTH LOGIN", &r))
            return false;
        if (r.Code == 334 && !command(user.toBase64(), &r, masked))
            return false;
        if (r.Code == 334 && !command(password.toBase64(), &r, masked))
            return false;
    } else if (mech == u"PLAIN") {
        // An empty authorization identity, then user and password, separated by NUL bytes.
        const QByteArray data = ('\0' + user + '\0' + password).toBase64();
        if (!command("AUTH PLAIN " + data, &r, QStringLiteral("AUTH PLAIN ****")))
            return false;
        // If the server still asks with 334, the same data is sent as the response.
        if (r.Code == 334 && !command(data, &r, masked))
            return false;
    } else {
        if (!command("AUTH " + mech.toLatin1(), &r))
            return false;
        if (r.Code == 334) {
            // The challenge is signed by HMAC with the password as key, and the hex digest goes
            // after the user name.
            const QByteArray challenge = QByteArray::fromBase64(r.Lines.value(0).trimmed());
            const auto algorithm = mech == u"CRAM-MD5" ? QCryptographicHash::Md5 : QCryptographicHash::Sha1;
            const QByteArray digest =
                QMessageAuthenticationCode::hash(challenge, password, algorithm).toHex();
            if (!command((user + ' ' + digest).toBase64(), &r, masked))
                return false;
        }
    }
    if (r.Code == 334) {
        // The server wants more than the mechanism provides: end the exchange.
        Reply ignored;
        if (!command("*", &ignored))
            return false;
    }
    // Only 235 means the login succeeded.
    if (r.Code != 235) {
        fail(seSmtp, _("Authentication Failed: ") + r.Text());
        return false;
    }
    return true;
}

bool SmtpSession::transaction(const QStringList &rcpt)
{
    TmMailer &m = *m_mailer;
    QString error;
    // Built again now that 8BITMIME support is known, so text parts may use 8bit.
    if (!m_message.Build(m_content, m_caps.EightBitMime, &error)) {
        fail(seUnknown, error);
        return false;
    }
    QByteArray mail = "MAIL FROM:<" + m.m_from.Address.toLatin1() + '>';
    // SIZE is declared only when the server announced it.
    if (m_caps.Size)
        mail += " SIZE=" + QByteArray::number(m_message.Size());
    if (m_message.UsesEightBit())
        mail += " BODY=8BITMIME";
    Reply r;
    if (!command(mail, &r))
        return false;
    if (r.Code != 250) {
        fail(seSmtp, _("The server refused the sender %1: %2").arg(m.m_from.Address, r.Text()));
        return false;
    }
    int accepted = 0;
    bool refused = false;
    for (const QString &a : rcpt) {
        if (!command("RCPT TO:<" + a.toLatin1() + '>', &r))
            return false;
        // 250 and 251 accept the recipient; any other code counts as a refusal.
        if (r.Code == 250 || r.Code == 251) {
            ++accepted;
        } else {
            fail(seFailedRecipient, a);
            refused = true;
            if (!m.m_continueOnFailedRecipient)
                break;
        }
    }
    // RSET ends the transaction so the connection can still QUIT; its reply is not checked.
    if ((refused && !m.m_continueOnFailedRecipient) || accepted == 0) {
        m_log.Line("I:", QStringLiteral("Transaction ended without data"));
        command("RSET", &r);
        return false;
    }
    return sendData();
}

bool SmtpSession::sendData()
{
    Reply r;
    if (!command("DATA", &r))
        return false;
    if (r.Code != 354) {
        fail(seSmtp, _("The server refused the message: %1").arg(r.Text()));
        return false;
    }
    const qint64 size = m_message.Size();
    m_log.Line("C:", QStringLiteral("<message of %1 bytes>").arg(size));
    m_beganSend = true;
    Q_EMIT m_mailer->beginSend(size);
    MimeReader reader(m_message);
    bool lineStart = true;
    qint64 done = 0;
    QByteArray chunk;
    QString error;
    while (!reader.AtEnd()) {
        // A closed, failed or cancelled connection is noticed before each chunk; waitFor with a
        // condition that is never true then records the reason.
        if (m_cancelled || m_closed || !m_socketError.isEmpty()) {
            waitFor([] { return false; }, Wait::Write); // records why
            return false;
        }
        // Above 1 MiB queued, waits until 256 KiB or less remain.
        if (pending() > kHighWater && !waitFor([this] { return pending() <= kLowWater; }, Wait::Write))
            return false;
        if (!reader.Next(&chunk, &error)) {
            fail(seUnknown, error);
            // Ending the connection inside the data keeps a truncated message from delivery.
            m_fatal = true;
            return false;
        }
        if (chunk.isEmpty())
            continue;
        const QByteArray out = dotStuff(chunk, &lineStart);
        if (m_socket->write(out) != out.size()) {
            m_fatal = true;
            fail(seSmtp, _("Connection to %1 failed: %2").arg(peer(), m_socket->errorString()));
            return false;
        }
        // Progress counts message bytes before dot-stuffing, so it ends at Size().
        done += chunk.size();
        Q_EMIT m_mailer->sending(done);
    }
    // The final "." must stand on its own line, so a message not ending with LF gets a CRLF first.
    if (!writeLine(lineStart ? QByteArray(".") : QByteArray("\r\n.")))
        return false;
    // The whole message must leave before the final reply is awaited, so a slow upload is timed by
    // the write timeout rather than the read timeout.
    if (!waitFor([this] { return pending() == 0; }, Wait::Write))
        return false;
    if (!readReply(&r))
        return false;
    if (r.Code != 250) {
        fail(seSmtp, _("The server refused the message: %1").arg(r.Text()));
        return false;
    }
    return true;
}

void SmtpSession::quit()
{
    if (!m_socket)
        return;
    // QUIT goes only over a healthy open connection; m_quiet keeps its failures out of the errors,
    // and the wait lasts at most 5 seconds.
    if (!m_fatal && !m_closed && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_quiet = true;
        Reply r;
        if (writeLine("QUIT"))
            waitFor([&] { return takeReply(&r); }, Wait::Read, qMin(m_mailer->m_readTimeout, 5000));
        m_quiet = false;
    }
    // abort drops any unsent data and closes the connection at once.
    m_socket->abort();
    m_log.Line("I:", QStringLiteral("Connection closed"));
}
