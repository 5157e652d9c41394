// qvtool mail test, send and trust: sends mails with a task file's settings and keeps the
// server certificates the user trusts.
#include "mailsend_cmd.h"

#include "command.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "mail/maildata.h"
#include "mail/mailer.h"
#include "mail/mailtest.h"
#include "mail/smtptrust.h"
#include "mailui/mailsendtester.h"
#include "mailui/mailsettingsdialog.h"
#include "foundation/writefilestreamerror.h"
#include "tasks/taskkeys.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Default section for test, send and edit; --section replaces it.
const QString kSection = QStringLiteral("Mail");

// Message to stderr and exit code 2, which test documents as bad settings.
int fail(const QString &message)
{
    ToolErr(message);
    return 2;
}

// Options shared by test and send.
struct SendOptions {
    // Defaults hold unless parse sees the option: section Mail, a 30-second timeout, everything
    // else empty or off.
    QString section = kSection;
    QString caFile;
    QString logFile;
    int timeoutSeconds = 30;
    // send only
    QString subject;
    // The Given flags tell an empty option from an absent one: --subject "" sends an empty subject
    // instead of the stored one.
    bool subjectGiven = false;
    QString body;
    bool bodyGiven = false;
    // Each --attach value is kept exactly as given, a "|TYPE" suffix included, and handed to the
    // mailer unchanged.
    QStringList attachments;
    bool errors = false;
    bool continueOnFailed = false;
    QString saveFile;
    QString taskFile;
};

// Parses `args`; returns -1 when they are fine, else the exit code (usage or bad value).
int parse(const QStringList &args, bool send, SendOptions &o, const QString &usage)
{
    // Options may come in any order, but the task file must be the last argument; an option
    // needing a value at the very end has hasValue false and falls to the usage branch.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // Captures i by reference, so taking the value also makes the loop skip that argument.
        const auto value = [&]() -> QString { return args.at(++i); };
        if (a == QLatin1String("--section") && hasValue) {
            o.section = value();
        } else if (a == QLatin1String("--ca-file") && hasValue) {
            o.caFile = value();
            // Checked while parsing, so a missing CA file fails before settings are loaded or any
            // connection is tried.
            if (!QFileInfo(o.caFile).isFile())
                return fail(QString(_("The file \"%1\" does not exist.")).arg(o.caFile));
        } else if (a == QLatin1String("--log") && hasValue) {
            o.logFile = value();
        } else if (a == QLatin1String("--timeout") && hasValue) {
            bool ok = false;
            o.timeoutSeconds = value().toInt(&ok);
            // Accepted range 1..3600 seconds; configure turns it into milliseconds.
            if (!ok || o.timeoutSeconds < 1 || o.timeoutSeconds > 3600)
                return fail(QString(_("%1 must be a number from %2 to %3.")).arg(a).arg(1).arg(3600));
        } else if (send && a == QLatin1String("--subject") && hasValue) {
            o.subject = value();
            o.subjectGiven = true;
        } else if (send && a == QLatin1String("--body") && hasValue) {
            o.body = value();
            o.bodyGiven = true;
        } else if (send && a == QLatin1String("--body-file") && hasValue) {
            const QString file = value();
            QFile f(file);
            // "--body-file -" reads stdin; the whole content is taken as UTF-8, final line end
            // included.
            if (file == QLatin1String("-") ? !f.open(stdin, QIODevice::ReadOnly)
                                           : !f.open(QIODevice::ReadOnly))
                return fail(QString(_("Cannot read \"%1\": %2")).arg(file, f.errorString()));
            o.body = QString::fromUtf8(f.readAll());
            o.bodyGiven = true;
        } else if (send && a == QLatin1String("--attach") && hasValue) {
            o.attachments.append(value());
        } else if (send && a == QLatin1String("--errors")) {
            o.errors = true;
        } else if (send && a == QLatin1String("--continue")) {
            o.continueOnFailed = true;
        } else if (send && a == QLatin1String("--save") && hasValue) {
            o.saveFile = value();
        } else if (a.startsWith(QLatin1String("--")) || i != args.size() - 1) {
            return ToolUsageError(usage);
        } else {
            o.taskFile = a;
        }
    }
    // Empty when no argument was left for the file, as in "mail test --log x", where --log
    // consumes x.
    if (o.taskFile.isEmpty())
        return ToolUsageError(usage);
    // -1 can stand for success because every code returned above is 2.
    return -1;
}

// Used by test and send alike: default TLS settings with only the CA file replaced, the timeout in
// milliseconds (30 becomes 30000), and UTF-8 content.
void configure(TmMailer &mailer, const SendOptions &o)
{
    TMailerTls tls = TMailerTls::Default();
    if (!o.caFile.isEmpty())
        tls.CaFile = o.caFile;
    mailer.SetTls(tls);
    mailer.SetTimeouts(o.timeoutSeconds * 1000);
    mailer.SetContentType(ctUtf8);
}

// Prints how to trust a refused certificate.
void explainCertificate(const TCertificateProblem &problem)
{
    // Nothing is printed unless the server certificate was refused.
    if (problem.IsEmpty())
        return;
    // The HOST:PORT key that trust expects, so the last printed line can be run as it stands.
    const QString key = SmtpTrust::Key(problem.Host, problem.Port);
    ToolOut(QString(_("Server certificate: %1")).arg(problem.Subject));
    ToolOut(QString(_("Issued by: %1")).arg(problem.Issuer));
    ToolOut(QStringLiteral("SHA-256: ") + problem.Sha256);
    ToolOut(QString(_("To trust exactly this certificate: %1"))
                .arg(QStringLiteral("qvtool mail trust ") + key + QLatin1Char(' ') + problem.Sha256));
}

const QString kTestUsage =
    QStringLiteral("mail test [--section S] [--ca-file F] [--timeout SEC] [--log F] TASKFILE");
const QString kSendUsage =
    QStringLiteral("mail send [--section S] [--ca-file F] [--timeout SEC] [--log F] [--subject S] [--body "
                   "TEXT|--body-file F]\n"
                   "          [--attach F[|TYPE]]... [--errors] [--continue] [--save F] TASKFILE");
const QString kTrustUsage = QStringLiteral("mail trust HOST:PORT SHA256 | --remove HOST:PORT | --list");

} // namespace

// Existence is checked first so the message names a missing file; a non-empty LoadError then means
// it exists but could not be read.
std::optional<TUnicodeIniFile> OpenTaskForChange(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        *error = QString(_("The file \"%1\" does not exist.")).arg(file);
        return std::nullopt;
    }
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, false);
    if (!ini.LoadError().isEmpty()) {
        *error = QString(_("Cannot read \"%1\": %2")).arg(file, ini.LoadError());
        return std::nullopt;
    }
    return ini;
}

// Opens read-only and, unlike OpenTaskForChange, also requires the section, so show, test and send
// fail on a file without it while set and edit start from whatever ReadMailData gives.
bool LoadMailData(const QString &file, const QString &section, TMailData &data, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        *error = QString(_("The file \"%1\" does not exist.")).arg(file);
        return false;
    }
    const auto ini = TUnicodeIniFile::CreateForRead(file);
    if (!ini.LoadError().isEmpty()) {
        *error = QString(_("Cannot read \"%1\": %2")).arg(file, ini.LoadError());
        return false;
    }
    if (!ini.SectionExists(section)) {
        *error = QString(_("The file \"%1\" has no section [%2].")).arg(file, section);
        return false;
    }
    ReadMailData(ini, section, data);
    return true;
}

int RunMailTestCommand(const QStringList &args)
{
    SendOptions o;
    // Any code of 0 or more is parse's exit code.
    if (const int code = parse(args, false, o, kTestUsage); code >= 0)
        return code;
    TMailData data;
    QString error;
    if (!LoadMailData(o.taskFile, o.section, data, &error))
        return fail(error);
    // Settings are checked before any connection; a problem exits 2, while a failed delivery exits
    // 1.
    const TMailCheck check = CheckMailSettings(data);
    if (!check.Ok())
        return fail(check.Message);
    TmMailer mailer;
    configure(mailer, o);
    const TMailTestResult result = RunMailTest(mailer, data, o.logFile);
    ToolOut(result.Text);
    explainCertificate(result.Certificate);
    return result.Delivered ? 0 : 1;
}

int RunMailSendCommand(const QStringList &args)
{
    SendOptions o;
    if (const int code = parse(args, true, o, kSendUsage); code >= 0)
        return code;
    TMailData data;
    QString error;
    if (!LoadMailData(o.taskFile, o.section, data, &error))
        return fail(error);
    // --save only writes the message to a file, so no server is required then.
    if (data.SMTP.trimmed().isEmpty() && o.saveFile.isEmpty())
        return fail(_("Please specify an SMTP server!"));
    const QStringList recipients = RecipientsFor(data, o.errors);
    if (recipients.isEmpty())
        return fail(_("Please specify at least one recipient!"));
    // The sender address must contain "@".
    if (!MailSenderFor(data).Address.contains(QLatin1Char('@')))
        return fail(_("Please specify a valid reply address!"));

    TmMailer mailer;
    configure(mailer, o);
    PrepareMailer(mailer, data, recipients);
    // Without --subject the stored subject is used; the body is set only when --body or
    // --body-file was given.
    mailer.SetSubject(o.subjectGiven ? o.subject : data.Subject);
    if (o.bodyGiven)
        mailer.SetBody(o.body.split(QLatin1Char('\n')));
    mailer.SetAttachments(o.attachments);
    mailer.SetContinueOnFailedRecipient(o.continueOnFailed);
    // With --save nothing is sent: exit 0 when written, otherwise each error on stderr and exit 1.
    if (!o.saveFile.isEmpty()) {
        if (mailer.SaveToFile(o.saveFile))
            return 0;
        for (const TSendError &e : mailer.ErrorList())
            ToolErr(e.ErrMsg);
        return 1;
    }
    // The SMTP log is written only when --log was given.
    if (!o.logFile.isEmpty()) {
        mailer.SetLogname(o.logFile);
        mailer.SetWriteLogFile(true);
    }
    // Exit 0 when delivered, 1 otherwise, after the result text and any certificate hint.
    const bool delivered = mailer.Send();
    ToolOut(MailResultText(delivered, mailer.Host(), mailer.Port(), recipients, mailer.ErrorList()));
    explainCertificate(mailer.CertificateProblem());
    return delivered ? 0 : 1;
}

int RunMailTrustCommand(const QStringList &args)
{
    // The trust store path comes from the default TLS settings; without it no form of trust can
    // run.
    const QString store = TMailerTls::Default().TrustIni;
    if (store.isEmpty())
        return fail(_("The suite's settings folder is unknown."));
    // "--list" must be the only argument; it prints one "HOST:PORT SHA256" line per entry.
    if (args.size() == 1 && args.first() == QLatin1String("--list")) {
        for (const SmtpTrust::Entry &e : SmtpTrust::List(store))
            ToolOut(e.HostPort + QLatin1Char(' ') + e.Sha256);
        return 0;
    }
    // Apart from --list, exactly two arguments: "--remove HOST:PORT", or "HOST:PORT SHA256" where
    // the first is not an option; "--list extra" is a usage error.
    const bool remove = args.size() == 2 && args.first() == QLatin1String("--remove");
    if (!remove && (args.size() != 2 || args.first().startsWith(QLatin1String("--"))))
        return ToolUsageError(kTrustUsage);
    QString host;
    int port = 0;
    // HOST:PORT is the second argument with --remove and the first otherwise.
    const QString hostPort = remove ? args.at(1) : args.at(0);
    if (!SmtpTrust::ParseHostPort(hostPort, &host, &port))
        return fail(QString(_("\"%1\" is not of the form HOST:PORT.")).arg(hostPort));
    QString error;
    if (remove)
        return SmtpTrust::Remove(store, host, port, &error) ? 0 : fail(error);
    QString sha;
    // The fingerprint is normalised before it is stored; text not accepted by NormalizeFingerprint
    // exits 2.
    if (!SmtpTrust::NormalizeFingerprint(args.at(1), &sha))
        return fail(
            QString(_("\"%1\" is not a SHA-256 fingerprint (64 hexadecimal digits).")).arg(args.at(1)));
    return SmtpTrust::Add(store, host, port, sha, &error) ? 0 : fail(error);
}

int RunMailEditCommand(const QStringList &args)
{
    QString section = kSection;
    QString file;
    // A second file, an unknown option, or "--section" without a value is a usage error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--section") && i + 1 < args.size())
            section = args.at(++i);
        else if (args.at(i).startsWith(QLatin1String("--")) || !file.isEmpty())
            return ToolUsageError(QStringLiteral("mail edit [--section S] TASKFILE"));
        else
            file = args.at(i);
    }
    if (file.isEmpty())
        return ToolUsageError(QStringLiteral("mail edit [--section S] TASKFILE"));
    QString error;
    std::optional<TUnicodeIniFile> opened = OpenTaskForChange(file, &error);
    if (!opened)
        return fail(error);
    TUnicodeIniFile &ini = *opened;
    TMailData data;
    ReadMailData(ini, section, data); // a task without mail settings starts from the cleared state
    // The SendMail flag is read from its own key rather than the mail section; only mmAlways and
    // mmError are kept, any other stored number becomes mmNone.
    const int stored = ini.ReadInteger(BujKeys::SendMail.Section(), BujKeys::SendMail.Name(), 0);
    TMailMode mode = stored == mmAlways || stored == mmError ? TMailMode(stored) : mmNone;

    TMailSendTester tester;
    // When the window is not accepted, exit 1 without writing anything.
    if (!EditMailSettings(nullptr, &tester, QFileInfo(file).completeBaseName(), data, mode))
        return 1;
    // Mail settings and the send mode are written to the same ini and saved in a single Save.
    if (!WriteMailData(ini, section, data, &error))
        return fail(error);
    ini.WriteInteger(BujKeys::SendMail.Section(), BujKeys::SendMail.Name(), int(mode));
    try {
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        return fail(QStringLiteral("%1: %2").arg(e.Message(), e.Reason()));
    }
    return 0;
}
