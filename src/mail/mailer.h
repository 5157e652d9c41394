#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The suite's SMTP client: builds a MIME message from its settings and sends it over a plain,
// STARTTLS or implicit-TLS connection, authenticating when a user and a password are set.
//
//     TmMailer m;
//     m.SetHost(u"mail.example.org"_s); m.SetPort(587); m.SetSecureTransfer(stRequired);
//     m.SetUserId(user); m.SetPassword(pw);
//     m.SetFrom({u"Quorvane"_s, u"backup@example.org"_s});
//     m.SetRecipients({u"me@example.org"_s});
//     m.SetSubject(subject); m.AddToBody(text);
//     if (!m.Send())
//         for (const TSendError &e : m.ErrorList()) ...
//
// Send() never raises: every failure becomes an entry of ErrorList().

enum TContentType { ctAscii, ctHtml, ctUtf8 };
enum TSecTransfer { stNone, stExplicit, stRequired, stImplicit };
// X-Priority 1 to 5; mpNormal writes no priority header.
enum TMailPriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

enum TSendErrorType { seUnknown, seSmtp, seFailedRecipient, seNoSecure };
struct TSendError {
    TSendErrorType ErrType = seUnknown;
    // For seFailedRecipient the refused address; else a message for the user.
    QString ErrMsg;
    bool operator==(const TSendError &) const = default;
};
using TSendErrors = QList<TSendError>;

// A sender or recipient: an optional display name and the address.
struct TMailAddress {
    QString Name;
    QString Address;
    TMailAddress() = default;
    TMailAddress(const QString &address) : Address(address) {}
    TMailAddress(const QString &name, const QString &address) : Name(name), Address(address) {}
    bool operator==(const TMailAddress &) const = default;
};
using TMailAddresses = QList<TMailAddress>;

// Files for TLS: extra root certificates, an optional client certificate, and the store of
// certificates the user decided to trust.
struct TMailerTls {
    QString CaFile;         // PEM root certificates used besides the system store; empty: none
    QString CertFile;       // client certificate (PEM); used only together with KeyFile
    QString KeyFile;        // its private key (PEM)
    QByteArray KeyPassword; // passphrase of KeyFile, if it is encrypted
    QString TrustIni;       // settings file with [SmtpTrust]; empty: no trusted certificates

    // The suite settings folder's quorvaneroot.pem when present, quorvane.crt/.key only when
    // both are present, and its Quorvane.ini as the trust store.
    static TMailerTls FromSettingsFolder(const QString &folder);
    // The same for the suite settings folder of this user.
    static TMailerTls Default();
};

// Why a server certificate was refused; filled by a send that failed on it.
struct TCertificateProblem {
    QString Host;
    quint16 Port = 0;
    QStringList Reasons; // "self-signed certificate", "unknown issuer", "host name mismatch", "expired", ...
    QString Subject;
    QString Issuer;
    QString Sha256; // the leaf certificate's SHA-256, 64 upper-case hexadecimal digits
    bool IsEmpty() const { return Sha256.isEmpty(); }
};

// Whether TLS can be used; on false `reason` says why (logged). The default asks Qt's TLS backend.
using TTlsAvailableCheck = std::function<bool(QString *reason)>;

class SmtpSession;

class TmMailer : public QObject {
    Q_OBJECT
public:
    explicit TmMailer(QObject *parent = nullptr);
    ~TmMailer() override;

    static QString About();

    QString Host() const { return m_host; }
    void SetHost(const QString &host) { m_host = host; }
    int Port() const { return m_port; } // default 25
    void SetPort(int port) { m_port = port; }
    QString UserId() const { return m_userId; }
    void SetUserId(const QString &userId) { m_userId = userId; }
    QString Password() const { return m_password; }
    void SetPassword(const QString &password) { m_password = password; }
    QString HeloName() const { return m_heloName; } // default "Test"
    void SetHeloName(const QString &name) { m_heloName = name; }

    TMailAddress From() const { return m_from; }
    void SetFrom(const TMailAddress &from) { m_from = from; }
    TMailAddresses Recipients() const { return m_recipients; }
    void SetRecipients(const TMailAddresses &list) { m_recipients = list; }
    TMailAddresses CCList() const { return m_cc; }
    void SetCCList(const TMailAddresses &list) { m_cc = list; }
    // Receive the mail without appearing in any header.
    TMailAddresses BCCList() const { return m_bcc; }
    void SetBCCList(const TMailAddresses &list) { m_bcc = list; }

    QString Subject() const { return m_subject; }
    void SetSubject(const QString &subject) { m_subject = subject; }
    QStringList Body() const { return m_body; }
    void SetBody(const QStringList &lines) { m_body = lines; }
    void ClearBody() { m_body.clear(); }
    void AddToBody(const QString &text) { m_body.append(text); }
    QStringList HTMLBody() const { return m_htmlBody; }
    void SetHTMLBody(const QStringList &lines) { m_htmlBody = lines; }
    TContentType ContentType() const { return m_contentType; } // default ctAscii
    void SetContentType(TContentType type) { m_contentType = type; }
    TMailPriority Priority() const { return m_priority; }
    void SetPriority(TMailPriority priority) { m_priority = priority; }

    // Header lines added to the message; an empty value leaves the header out.
    QList<QPair<QString, QString>> ExtraHeaders() const { return m_extraHeaders; }
    void ClearExtraHeaders() { m_extraHeaders.clear(); }
    void AddExtraHeader(const QString &name, const QString &value) { m_extraHeaders.append({name, value}); }

    // Entries "path" or "path|type": "type" with a "/" is the content type, any other type
    // gets "application/" in front; without a type it follows the file name.
    QStringList Attachments() const { return m_attachments; }
    void SetAttachments(const QStringList &entries) { m_attachments = entries; }

    TSecTransfer SecureTransfer() const { return m_secure; }
    void SetSecureTransfer(TSecTransfer mode) { m_secure = mode; }
    bool ContinueOnFailedRecipient() const { return m_continueOnFailedRecipient; } // default false
    void SetContinueOnFailedRecipient(bool on) { m_continueOnFailedRecipient = on; }

    // TLS files; the default is TMailerTls::Default() taken when the mailer is created.
    TMailerTls Tls() const { return m_tls; }
    void SetTls(const TMailerTls &tls) { m_tls = tls; }
    // Replaces the check whether TLS is available (tests); an empty function restores the default.
    void SetTlsAvailableCheck(TTlsAvailableCheck check);

    // Milliseconds; each 30 000 by default. Connect: until connected (and, for implicit TLS,
    // encrypted); read: for each server reply; write: while sent data does not move on.
    int ConnectTimeout() const { return m_connectTimeout; }
    int ReadTimeout() const { return m_readTimeout; }
    int WriteTimeout() const { return m_writeTimeout; }
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    void SetReadTimeout(int ms) { m_readTimeout = ms; }
    void SetWriteTimeout(int ms) { m_writeTimeout = ms; }
    void SetTimeouts(int ms) { m_connectTimeout = m_readTimeout = m_writeTimeout = ms; }

    // The protocol log: appended, owner-only. Default: $XDG_CACHE_HOME/quorvane/SmtpLog.txt.
    QString Logname() const { return m_logname; }
    void SetLogname(const QString &file) { m_logname = file; }
    bool WriteLogFile() const { return m_writeLogFile; }
    void SetWriteLogFile(bool on) { m_writeLogFile = on; }
    static QString DefaultLogname();

    // Builds the message and delivers it; waits in a local event loop, so windows stay live.
    // True when the mail went out and no error was recorded. A call during a running send
    // returns false and changes nothing.
    bool Send();
    // Ends a running Send() (from a slot, a timer or a button): it returns false with an error.
    void Cancel();
    bool IsSending() const { return m_session != nullptr; }
    // Builds the message (8bit where needed) and writes it to `fileName`; false on any error,
    // with the reason as the only entry of ErrorList().
    bool SaveToFile(const QString &fileName);

    // Errors of the last Send() (or SaveToFile()), in the order they occurred.
    TSendErrors ErrorList() const { return m_errors; }
    // The certificate a failed Send() refused; empty otherwise.
    TCertificateProblem CertificateProblem() const { return m_certificateProblem; }

Q_SIGNALS:
    void connected();
    void disconnected();
    // The message's size in bytes, before its data is sent.
    void beginSend(qint64 size);
    // Bytes of the message sent so far.
    void sending(qint64 done);
    void endSend();

private:
    friend class SmtpSession;

    QString m_host;
    int m_port = 25;
    QString m_userId;
    QString m_password;
    QString m_heloName = QStringLiteral("Test");
    TMailAddress m_from;
    TMailAddresses m_recipients, m_cc, m_bcc;
    QString m_subject;
    QStringList m_body, m_htmlBody;
    TContentType m_contentType = ctAscii;
    TMailPriority m_priority = mpNormal;
    QList<QPair<QString, QString>> m_extraHeaders;
    QStringList m_attachments;
    TSecTransfer m_secure = stNone;
    bool m_continueOnFailedRecipient = false;
    TMailerTls m_tls;
    TTlsAvailableCheck m_tlsCheck;
    int m_connectTimeout = 30000;
    int m_readTimeout = 30000;
    int m_writeTimeout = 30000;
    QString m_logname;
    bool m_writeLogFile = false;
    TSendErrors m_errors;
    TCertificateProblem m_certificateProblem;
    SmtpSession *m_session = nullptr;
};
