/*
 * Holds the mailer's entry points. Send runs one SmtpSession over the settings stored in the
 * object. SaveToFile builds the same message with MimeMessage and streams it through MimeReader
 * into a file. Both report failures only through m_errors. m_session is set only while Send waits,
 * which is what lets Cancel and IsSending reach the running session.
 */
#include "mailer.h"

#include "mimemessage.h"
#include "mimetext.h"
#include "smtpsession.h"

#include "foundation/translate.h"

#include <QSaveFile>
#include <QStandardPaths>

// The TLS files are looked up once here, so files added to the settings folder later reach this
// mailer only through SetTls.
TmMailer::TmMailer(QObject *parent) : QObject(parent), m_tls(TMailerTls::Default()) {}

TmMailer::~TmMailer() = default;

QString TmMailer::About()
{
    return QStringLiteral(
        "TmMailer 2.0: SMTP over QSslSocket (STARTTLS, implicit TLS, AUTH LOGIN/PLAIN/CRAM-MD5/CRAM-SHA1)");
}

QString TmMailer::DefaultLogname()
{
    // Falls back to the temporary folder when the platform reports no cache location.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return cache + QStringLiteral("/quorvane/SmtpLog.txt");
}

void TmMailer::SetTlsAvailableCheck(TTlsAvailableCheck check)
{
    m_tlsCheck = std::move(check);
}

bool TmMailer::Send()
{
    // Prevent reentrance from a slot that runs while the send waits.
    if (m_session)
        return false;
    // Errors and a refused certificate left by an earlier call are dropped first, so ErrorList and
    // CertificateProblem describe only this send.
    m_errors.clear();
    m_certificateProblem = TCertificateProblem();
    SmtpSession session(this);
    // The session lives on this stack frame, so the pointer must be cleared as soon as Run
    // returns; until then Cancel and IsSending see it.
    m_session = &session;
    session.Run();
    m_session = nullptr;
    return m_errors.isEmpty();
}

void TmMailer::Cancel()
{
    if (m_session)
        m_session->Cancel();
}

bool TmMailer::SaveToFile(const QString &fileName)
{
    m_errors.clear();
    auto failed = [this](const QString &message) {
        m_errors.append({seUnknown, message});
        return false;
    };
    const MimeContent content = SmtpSession::ContentOf(*this);
    // Only To, Cc and From are checked; an invalid one stops before any file is opened.
    for (const TMailAddress &a : content.To + content.Cc + TMailAddresses{content.From})
        if (!MimeText::IsValidAddress(a.Address))
            return failed(_("The address \"%1\" is not valid.").arg(MimeText::CleanHeaderValue(a.Address)));
    MimeMessage message;
    QString error;
    if (!message.Build(content, true, &error))
        return failed(error);
    // QSaveFile writes to a temporary file and replaces fileName only at commit, so every early
    // return leaves an existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(_("Error writing to \"%1\": %2").arg(fileName, file.errorString()));
    MimeReader reader(message);
    QByteArray chunk;
    while (!reader.AtEnd()) {
        if (!reader.Next(&chunk, &error))
            return failed(error);
        if (file.write(chunk) != chunk.size())
            return failed(_("Error writing to \"%1\": %2").arg(fileName, file.errorString()));
    }
    if (!file.commit())
        return failed(_("Error writing to \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}
