// The TLS side of an SMTP session: socket configuration, certificate checks, the log of both.
#include "smtpsession.h"

#include "smtptrust.h"

#include "foundation/translate.h"

#include <QFile>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// Maps each Qt verification error to a short phrase for the log and the certificate problem.
// Several kinds share one phrase (both self-signed kinds, the three issuer kinds), so onSslErrors
// can merge them; any other kind falls back to Qt's own error text.
QString reasonOf(const QSslError &e)
{
    switch (e.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return _("self-signed certificate");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        return _("unknown issuer");
    case QSslError::HostNameMismatch:
        return _("host name mismatch");
    case QSslError::CertificateExpired:
        return _("expired");
    case QSslError::CertificateNotYetValid:
        return _("not yet valid");
    default:
        return e.errorString();
    }
}

// Builds a one-line name such as "CN=mail, O=Org" from the subject or, when `issuer` is true, the
// issuer. An attribute holding several values joins them with '+', for example "OU=a+b".
QString distinguishedName(const QSslCertificate &c, bool issuer)
{
    QStringList parts;
    const QList<QByteArray> attributes = issuer ? c.issuerInfoAttributes() : c.subjectInfoAttributes();
    for (const QByteArray &a : attributes)
        parts << QString::fromLatin1(a) + u'=' + (issuer ? c.issuerInfo(a) : c.subjectInfo(a)).join(u'+');
    return parts.join(QStringLiteral(", "));
}

// Names the two protocols that the configuration below allows; any other value is shown as its
// enum number, for example "TLS (7)".
QString protocolName(QSsl::SslProtocol p)
{
    switch (p) {
    case QSsl::TlsV1_2:
        return QStringLiteral("TLS 1.2");
    case QSsl::TlsV1_3:
        return QStringLiteral("TLS 1.3");
    default:
        return QStringLiteral("TLS (%1)").arg(int(p));
    }
}

} // namespace

// A m_tlsCheck hook, when set, replaces Qt's backend check and can supply its own reason. This
// failure path writes both log lines itself and calls fail with log=false, so the message is not
// logged twice.
bool SmtpSession::prepareTls()
{
    TmMailer &m = *m_mailer;
    QString reason;
    const bool available = m.m_tlsCheck ? m.m_tlsCheck(&reason) : QSslSocket::supportsSsl();
    if (!available) {
        if (reason.isEmpty())
            reason = QStringLiteral("Qt's TLS backend could not be loaded (built for %1)")
                         .arg(QSslSocket::sslLibraryBuildVersionString());
        m_log.Error(QStringLiteral("Error creating SSL session."));
        m_log.Error(reason);
        fail(seNoSecure, _("Error creating SSL session."), false);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Refuses anything older than TLS 1.2 and requires the server certificate to verify; a failed
    // verification ends up in onSslErrors.
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The CA file adds to the default roots and does not replace them. A file that yields no PEM
    // certificate stops the session instead of silently falling back to the system roots.
    if (!m.m_tls.CaFile.isEmpty()) {
        const QList<QSslCertificate> roots = QSslCertificate::fromPath(m.m_tls.CaFile, QSsl::Pem);
        if (roots.isEmpty()) {
            fail(seNoSecure, _("No certificate could be read from \"%1\".").arg(m.m_tls.CaFile));
            return false;
        }
        config.addCaCertificates(roots);
        m_log.Line("I:",
                   QStringLiteral("Root certificates from %1 besides the system's").arg(m.m_tls.CaFile));
    }
    // A client certificate is used only when both the certificate and the key path are set. The
    // key is tried as RSA, then EC, then DSA, and the first form that parses with the password is
    // kept.
    if (!m.m_tls.CertFile.isEmpty() && !m.m_tls.KeyFile.isEmpty()) {
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(m.m_tls.CertFile, QSsl::Pem);
        QFile keyFile(m.m_tls.KeyFile);
        QSslKey key;
        if (keyFile.open(QIODevice::ReadOnly)) {
            const QByteArray pem = keyFile.readAll();
            for (QSsl::KeyAlgorithm a : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa})
                if (key.isNull())
                    key = QSslKey(pem, a, QSsl::Pem, QSsl::PrivateKey, m.m_tls.KeyPassword);
        }
        if (certs.isEmpty() || key.isNull()) {
            fail(seNoSecure, _("The client certificate \"%1\" or its key \"%2\" cannot be loaded.")
                                 .arg(m.m_tls.CertFile, m.m_tls.KeyFile));
            return false;
        }
        // Only the first certificate in the file is presented; any further ones in it are ignored.
        config.setLocalCertificate(certs.first());
        config.setPrivateKey(key);
        m_log.Line("I:", QStringLiteral("Client certificate %1").arg(m.m_tls.CertFile));
    }
    // The socket is owned by the session. m_socket points to the same object, so the shared read,
    // write and wait code drives the TLS socket as well.
    m_ssl = new QSslSocket(this);
    m_ssl->setSslConfiguration(config);
    m_socket = m_ssl;
    connect(m_ssl, &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    connect(m_ssl, &QSslSocket::encrypted, this, &SmtpSession::wake);
    // Encrypted writes count as progress for the write wait, and wake() ends the local loop so the
    // waiting step can check again.
    connect(m_ssl, &QSslSocket::encryptedBytesWritten, this, [this] {
        m_progress = true;
        wake();
    });
    return true;
}

// The leaf is the peer certificate or, failing that, the first certificate carried by an error.
// Duplicate phrases are dropped: SelfSigned plus SelfSignedInChain gives one "self-signed
// certificate".
void SmtpSession::onSslErrors(const QList<QSslError> &errors)
{
    QSslCertificate leaf = m_ssl->peerCertificate();
    for (const QSslError &e : errors)
        if (leaf.isNull())
            leaf = e.certificate();
    QStringList reasons;
    for (const QSslError &e : errors)
        if (!reasons.contains(reasonOf(e)))
            reasons << reasonOf(e);
    const QString fingerprint = leaf.isNull() ? QString() : SmtpTrust::Fingerprint(leaf.toDer());
    const QString subject = distinguishedName(leaf, false);
    const QString issuer = distinguishedName(leaf, true);
    const QString trusted = SmtpTrust::Find(m_mailer->m_tls.TrustIni, m_mailer->m_host, m_mailer->m_port);
    // An override needs a non-empty fingerprint equal to the stored one, so a missing leaf never
    // matches an empty lookup result. Only then are the errors ignored and the handshake
    // continues.
    if (!fingerprint.isEmpty() && fingerprint == trusted) {
        m_log.Line("I:", QStringLiteral("Certificate not verified (%1) but trusted by the user: SHA-256 %2")
                             .arg(reasons.join(QStringLiteral(", ")), fingerprint));
        m_ssl->ignoreSslErrors();
        return;
    }
    // Without ignoreSslErrors, Qt aborts the handshake. The details are left in the mailer's
    // m_certificateProblem so the caller can show them and let the user add a trust for this exact
    // fingerprint.
    TCertificateProblem &p = m_mailer->m_certificateProblem;
    p.Host = m_mailer->m_host;
    p.Port = quint16(m_mailer->m_port);
    p.Reasons = reasons;
    p.Subject = subject;
    p.Issuer = issuer;
    p.Sha256 = fingerprint;
    m_log.Line("I:", QStringLiteral("Certificate refused (%1): subject %2; issuer %3; SHA-256 %4")
                         .arg(reasons.join(QStringLiteral(", ")), subject, issuer, fingerprint));
}

// Called once encryption is set up. It logs the negotiated protocol, the cipher and the server
// certificate, with the expiry date in ISO form.
void SmtpSession::logTlsDetails()
{
    const QSslCertificate c = m_ssl->peerCertificate();
    m_log.Line("I:", QStringLiteral("TLS established: %1, cipher %2")
                         .arg(protocolName(m_ssl->sessionProtocol()), m_ssl->sessionCipher().name()));
    m_log.Line("I:", QStringLiteral("Server certificate: subject %1; issuer %2; SHA-256 %3; valid until %4")
                         .arg(distinguishedName(c, false), distinguishedName(c, true),
                              SmtpTrust::Fingerprint(c.toDer()), c.expiryDate().toString(Qt::ISODate)));
}
