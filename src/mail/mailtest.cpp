/*
 * Checks a set of mail settings and turns them into a configured TmMailer for a test send.
 * RunMailTest parses the recipients and calls PrepareMailer, which takes its sender from
 * MailSenderFor. It then sets the test subject, body and log file, sends, and formats the outcome
 * with MailResultText. PrepareMailer resets every address list, body, attachment list and extra
 * header on the mailer it is given, so a mailer used before carries nothing over.
 */
#include "mailtest.h"

#include "foundation/enginelogfolder.h"
#include "foundation/environment.h"
#include "foundation/localeformats.h"
#include "foundation/standardfolders.h"
#include "foundation/translate.h"
#include "foundation/versiontexts.h"

namespace {

// Used as HELO name, as the sender's display name when the sender text is an address, and as the
// subject prefix.
const QString kSuiteName = QStringLiteral("Quorvane");

bool hasAt(const QString &text)
{
    return text.contains(QLatin1Char('@'));
}

} // namespace

TMailCheck CheckMailSettings(const TMailData &data)
{
    // Checks run in a fixed order and only the first failure is returned: server, user,
    // recipients, then a reply address.
    if (data.SMTP.trimmed().isEmpty())
        return {mfServer, _("Please specify an SMTP server!")};
    if (data.Username.trimmed().isEmpty())
        return {mfUser, _("Please specify a user name!")};
    // Marked entries ("#" or "*") still count here, so a list whose entries are all switched off
    // passes; only a list with no address at all fails.
    if (ParseRecipients(data.Recipients).isEmpty())
        return {mfRecipients, _("Please specify at least one recipient!")};
    // At least one of sender and reply-to must hold "@", because MailSenderFor takes the address
    // from the reply-to text whenever the sender text has none.
    if (!hasAt(data.Sender) && !hasAt(data.ReplyTo))
        return {mfReplyTo, _("Please specify a valid reply address!")};
    return {};
}

TMailAddress MailSenderFor(const TMailData &data)
{
    if (!hasAt(data.Sender))
        return TMailAddress(data.Sender.trimmed(), data.ReplyTo.trimmed());
    return TMailAddress(kSuiteName, data.Sender.trimmed());
}

void PrepareMailer(TmMailer &mailer, const TMailData &data, const QStringList &recipients)
{
    mailer.SetHost(data.SMTP.trimmed());
    mailer.SetPort(data.Port);
    mailer.SetUserId(data.Username);
    mailer.SetPassword(data.Password);
    // Out-of-range modes are clamped rather than rejected: 7 becomes stImplicit, -1 becomes
    // stNone.
    mailer.SetSecureTransfer(TSecTransfer(qBound(0, data.SecureMode, int(stImplicit))));
    mailer.SetHeloName(kSuiteName);
    const TMailAddress from = MailSenderFor(data);
    mailer.SetFrom(from);
    TMailAddresses to;
    for (const QString &address : recipients)
        to.append(TMailAddress(address));
    mailer.SetRecipients(to);
    mailer.SetCCList({});
    mailer.SetBCCList({});
    mailer.SetAttachments({});
    mailer.ClearBody();
    mailer.ClearExtraHeaders();
    mailer.AddExtraHeader(QStringLiteral("User-Agent"), qv::ProgramTitle(3));
    mailer.AddExtraHeader(QStringLiteral("Sender"), from.Address);
    // An empty reply-to is passed on as is; the message builder skips extra headers whose value is
    // blank.
    mailer.AddExtraHeader(QStringLiteral("Reply-To"), data.ReplyTo.trimmed());
}

QString MailTestSubject(const QDateTime &now)
{
    return kSuiteName + QStringLiteral(": ") + _("Mail delivery test on ") + qv::DateTimeText(now);
}

QString MailTestBody()
{
    return _("This is a test mail from ") + qv::ProgramName() + QStringLiteral(" (") + qv::VersionText(3) +
           QLatin1Char(')');
}

QString MailTestLogFile()
{
    const QString settings = qv::SuiteSettingsFolder();
    return qv::EngineLogFolder(settings + QStringLiteral("Quorvane.ini"), settings) +
           QStringLiteral("QvSmtp.log");
}

QString MailResultText(bool delivered, const QString &host, int port, const QStringList &recipients,
                       const TSendErrors &errors)
{
    // A recorded error makes the result a failure even when delivered is true.
    if (!delivered || !errors.isEmpty()) {
        QString text = QString(_("Error during mail delivery (SMTP: %1:%2)")).arg(host).arg(port);
        for (const TSendError &e : errors) {
            text += QStringLiteral("\n - ");
            // A refused recipient's ErrMsg holds only the address, so it is wrapped in a sentence;
            // other errors are already messages.
            text += e.ErrType == seFailedRecipient ? QString(_("Could not deliver mail to %1!")).arg(e.ErrMsg)
                                                   : e.ErrMsg;
        }
        return text;
    }
    QString text =
        QString(_("Mail notifications were sent to: %1")).arg(recipients.join(QStringLiteral(", ")));
    return text.replace(QStringLiteral(": "), QStringLiteral(":\n"));
}

TMailTestResult RunMailTest(TmMailer &mailer, const TMailData &data, const QString &logFile)
{
    // Addresses are taken whatever their mark, so "#" and "*" recipients also get the test mail.
    QStringList recipients;
    for (const TMailRecipient &r : ParseRecipients(data.Recipients))
        recipients.append(r.Address);
    PrepareMailer(mailer, data, recipients);
    mailer.SetSubject(MailTestSubject(QDateTime::currentDateTime()));
    mailer.AddToBody(MailTestBody());
    mailer.SetLogname(logFile.isEmpty() ? MailTestLogFile() : logFile);
    mailer.SetWriteLogFile(true);
    TMailTestResult result;
    result.Delivered = mailer.Send();
    // Logging is turned off again so a later Send on the same mailer does not keep writing to the
    // test log.
    mailer.SetWriteLogFile(false);
    result.Text =
        MailResultText(result.Delivered, mailer.Host(), mailer.Port(), recipients, mailer.ErrorList());
    result.Certificate = mailer.CertificateProblem();
    return result;
}
