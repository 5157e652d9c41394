// qvtool mail: shows and changes the mail settings of a task file.
#include "command.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"
#include "mail/maildata.h"
#include "mail/mailkeys.h"
#include "mail/storedpassword.h"
#include "mailsend_cmd.h"
#include "tasks/taskkeys.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The same text serves as the help entry for "mail", where qvtool --help prints each line indented
// by two spaces, and as the message of ToolUsageError for every malformed show, set or bare mail
// call.
const QString kUsage = QStringLiteral(
    "mail show [--reveal] [--section S] TASKFILE\n"
    "                             print the mail settings as Field=value lines (passwords as\n"
    "                             \"****\" unless --reveal); section Mail unless --section\n"
    "mail set [--section S] TASKFILE FIELD=VALUE...\n"
    "                             change mail settings; a password value \"-\" is read from stdin;\n"
    "                             Attachments=PATH once per file (the first one replaces the list)\n"
    "mail test [--section S] [--ca-file F] [--timeout SEC] [--log F] TASKFILE\n"
    "                             send the test mail to every listed recipient; exit 0 delivered,\n"
    "                             1 failed, 2 bad settings; --log appends the SMTP conversation\n"
    "                             (default: the engine's log folder, QvSmtp.log)\n"
    "mail send [--section S] [--ca-file F] [--timeout SEC] [--log F] [--subject S]\n"
    "          [--body TEXT|--body-file F|-] [--attach F[|TYPE]]... [--errors] [--continue]\n"
    "          [--save F] TASKFILE\n"
    "                             send a mail to the unmarked recipients (--errors: also the \"#\"\n"
    "                             ones); --continue goes on past refused recipients; --save writes\n"
    "                             the message to F instead of sending it\n"
    "mail edit [--section S] TASKFILE\n"
    "                             the \"E-Mail configuration\" window for the task file (needs a\n"
    "                             display); OK saves the settings and whether mail is sent\n"
    "mail trust HOST:PORT SHA256 | --remove HOST:PORT | --list\n"
    "                             trust exactly this server certificate although it does not verify");

// A reference to BujKeys::Mail, so show and set read whatever that key holds; --section replaces
// it per call.
const QString &kDefaultSection = BujKeys::Mail;

// The fields in the order of the record.
enum Field {
    // Each enumerator indexes kFieldNames, so a new field needs its name at the same position
    // there; fCount must stay last because it sizes that array and ends fieldOf's search.
    fSMTP,
    fUsername,
    fPassword,
    fSender,
    fReplyTo,
    fRecipients,
    fSubject,
    fAttachments,
    fCryptKey,
    fPort,
    fSecureMode,
    fLogMode,
    fZipMode,
    fCount
};

// These spellings are what show prints before "=" and what set matches, case-insensitively, so
// "smtp=host" sets SMTP.
const char *const kFieldNames[fCount] = {"SMTP",       "Username", "Password",    "Sender",   "ReplyTo",
                                         "Recipients", "Subject",  "Attachments", "CryptKey", "Port",
                                         "SecureMode", "LogMode",  "ZipMode"};

// A linear case-insensitive search that returns the enumerator as an int, or -1 when no name
// matches; for example "port" gives 9 (fPort) and "Server" gives -1.
int fieldOf(const QString &name)
{
    for (int f = 0; f < fCount; ++f)
        if (name.compare(QLatin1String(kFieldNames[f]), Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

// The names in record order joined by ", ", used to list the known settings when set meets an
// unknown one.
QString fieldList()
{
    QStringList names;
    for (const char *name : kFieldNames)
        names.append(QLatin1String(name));
    return names.join(QStringLiteral(", "));
}

// Writes the message to stderr and returns 2, the same exit code ToolUsageError gives, so bad
// settings and bad usage exit alike.
int fail(const QString &message)
{
    ToolErr(message);
    return 2;
}

// Non-empty values become "****" unless revealed; an empty value stays empty so the output still
// shows whether a password is set at all.
QString secret(const QString &value, bool reveal)
{
    return reveal || value.isEmpty() ? value : QStringLiteral("****");
}

// Reads all of stdin, not just one line, then drops one final "\n" and then one "\r", so "pw\r\n"
// gives "pw" while inner line ends stay; an unopenable stdin gives an empty string.
QString readStdinLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// Options before the file; returns the index of the file argument or -1.
qsizetype parseOptions(const QStringList &args, bool allowReveal, bool *reveal, QString *section)
{
    // Stops at the first argument not starting with "--"; an unknown option, "--reveal" where not
    // allowed, or "--section" with no or an empty value all end with -1. For
    // ["--section","X","a.ini"] the result is 2.
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (allowReveal && a == QLatin1String("--reveal"))
            *reveal = true;
        else if (a == QLatin1String("--section") && i + 1 < args.size() && !args.at(i + 1).isEmpty())
            *section = args.at(++i);
        else if (a.startsWith(QLatin1String("--")))
            return -1;
        else
            break;
    }
    // -1 also when only options were given and no file argument remains.
    return i < args.size() ? i : -1;
}

int runShow(const QStringList &args)
{
    bool reveal = false;
    QString section = kDefaultSection;
    const qsizetype at = parseOptions(args, true, &reveal, &section);
    // show accepts exactly one argument after its options, the task file.
    if (at < 0 || at != args.size() - 1)
        return ToolUsageError(kUsage);
    TMailData data;
    QString error;
    // Fails with a message when the file is missing or unreadable or lacks the section.
    if (!LoadMailData(args.at(at), section, data, &error))
        return fail(error);
    const auto line = [](Field f, const QString &value) {
        ToolOut(QLatin1String(kFieldNames[f]) + QLatin1Char('=') + value);
    };
    line(fSMTP, data.SMTP);
    line(fUsername, data.Username);
    line(fPassword, secret(data.Password, reveal));
    line(fSender, data.Sender);
    line(fReplyTo, data.ReplyTo);
    line(fRecipients, data.Recipients);
    line(fSubject, data.Subject);
    // An empty list still prints one "Attachments=" line so every field appears; otherwise one
    // line per path, the same shape set takes back.
    if (data.Attachments.isEmpty())
        line(fAttachments, QString());
    for (const QString &path : data.Attachments)
        line(fAttachments, path);
    line(fCryptKey, secret(data.CryptKey, reveal));
    // Numeric and enum fields print as integers, the form set accepts for them.
    line(fPort, QString::number(data.Port));
    line(fSecureMode, QString::number(data.SecureMode));
    line(fLogMode, QString::number(data.LogMode));
    line(fZipMode, QString::number(data.ZipMode));
    return 0;
}

// Writes *value only on success, so a rejected text leaves the target unchanged; the bounds are
// inclusive, so with 0..65535 "65535" passes and "65536" fails.
bool numberIn(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    *value = n;
    return true;
}

int runSet(const QStringList &args)
{
    bool reveal = false;
    QString section = kDefaultSection;
    const qsizetype at = parseOptions(args, false, &reveal, &section);
    // at being the last index means the task file has no FIELD=VALUE after it; set needs at least
    // one.
    if (at < 0 || at == args.size() - 1)
        return ToolUsageError(kUsage);
    QString openError;
    std::optional<TUnicodeIniFile> opened = OpenTaskForChange(args.at(at), &openError);
    if (!opened)
        return fail(openError);
    TUnicodeIniFile &ini = *opened;

    TMailData data;
    // Stored values are loaded first, so only the fields named on the command line change.
    ReadMailData(ini, section, data);
    // attachmentsGiven makes the first Attachments= replace the list and later ones append;
    // stdinUsed allows one "-" value, since stdin is read whole.
    bool attachmentsGiven = false;
    bool stdinUsed = false;
    for (qsizetype i = at + 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // eq > 0 requires a non-empty name before "="; both "=x" and "SMTP" without "=" get -1,
        // and the message then shows the part before "=" or the whole argument.
        const int field = eq > 0 ? fieldOf(arg.left(eq)) : -1;
        if (field < 0)
            return fail(QString(_("Unknown mail setting \"%1\"; known: %2."))
                            .arg(arg.left(eq > 0 ? eq : arg.size()), fieldList()));
        // The value may be empty: "Subject=" clears the subject.
        QString value = arg.mid(eq + 1);
        const QString name = QLatin1String(kFieldNames[field]);
        // Only Password and CryptKey read "-" from stdin; for other fields "-" is stored
        // literally.
        if ((field == fPassword || field == fCryptKey) && value == QLatin1String("-")) {
            if (stdinUsed)
                return fail(_("Only one password can be read from stdin."));
            stdinUsed = true;
            value = readStdinLine();
        }
        switch (field) {
        case fSMTP:
            data.SMTP = value;
            break;
        case fUsername:
            data.Username = value;
            break;
        case fSender:
            data.Sender = value;
            break;
        case fReplyTo:
            data.ReplyTo = value;
            break;
        case fRecipients:
            data.Recipients = value;
            break;
        case fSubject:
            data.Subject = value;
            break;
        case fPassword:
        case fCryptKey: {
            // An empty result means the value is acceptable; otherwise the problem text is
            // reported after the field name and nothing is written.
            const QString problem = StoredPasswordProblem(value);
            if (!problem.isEmpty())
                return fail(name + QStringLiteral(": ") + problem);
            (field == fPassword ? data.Password : data.CryptKey) = value;
            break;
        }
        case fAttachments:
            // Stored [a, b] with Attachments=c Attachments=d gives [c, d]; a lone "Attachments="
            // clears the list without adding an empty entry.
            if (!attachmentsGiven)
                data.Attachments.clear();
            attachmentsGiven = true;
            if (!value.isEmpty())
                data.Attachments.append(value);
            break;
        case fPort:
            if (!numberIn(value, 0, 65535, &data.Port))
                return fail(QString(_("%1 must be a number from %2 to %3.")).arg(name).arg(0).arg(65535));
            break;
        case fSecureMode:
            if (!numberIn(value, 0, 3, &data.SecureMode))
                return fail(QString(_("%1 must be a number from %2 to %3.")).arg(name).arg(0).arg(3));
            break;
        case fLogMode:
        // Parsed into a temporary int in 0..2, then cast to the field's own enum type.
        case fZipMode: {
            int mode = 0;
            if (!numberIn(value, 0, 2, &mode))
                return fail(QString(_("%1 must be a number from %2 to %3.")).arg(name).arg(0).arg(2));
            if (field == fLogMode)
                data.LogMode = TMailMode(mode);
            else
                data.ZipMode = TZipMode(mode);
            break;
        }
        default:
            break;
        }
    }
    // More would be written but never read back: the engine takes ten.
    if (data.Attachments.size() > MailKeys::MaxAttachments)
        return fail(QString(_("The maximum number of attachments is %1!")).arg(MailKeys::MaxAttachments));
    // Checked after all arguments, so the order of ZipMode and CryptKey on the command line does
    // not matter, and a stored encrypt mode whose CryptKey was just cleared is refused too.
    if (data.ZipMode == zmEncrypt && data.CryptKey.isEmpty())
        return fail(_("An encrypted zip file needs a password (CryptKey)."));

    QString error;
    // Every failure above returns before ini.Save is reached.
    if (!WriteMailData(ini, section, data, &error))
        return fail(error);
    // Save reports a write failure by throwing EWriteFileStreamError, turned here into exit 2 with
    // its message and reason.
    try {
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        return fail(QStringLiteral("%1: %2").arg(e.Message(), e.Reason()));
    }
    return 0;
}

// Dispatches on the first word and hands each subcommand only the arguments after it; a missing or
// unknown subcommand prints the full usage and exits 2.
int run(const QStringList &args)
{
    if (args.isEmpty())
        return ToolUsageError(kUsage);
    if (args.first() == QLatin1String("show"))
        return runShow(args.mid(1));
    if (args.first() == QLatin1String("set"))
        return runSet(args.mid(1));
    if (args.first() == QLatin1String("test"))
        return RunMailTestCommand(args.mid(1));
    if (args.first() == QLatin1String("send"))
        return RunMailSendCommand(args.mid(1));
    if (args.first() == QLatin1String("trust"))
        return RunMailTrustCommand(args.mid(1));
    if (args.first() == QLatin1String("edit"))
        return RunMailEditCommand(args.mid(1));
    return ToolUsageError(kUsage);
}

// Registered as "mail" during static initialisation; the last member is the opensWindow test, true
// only for "mail edit", so main builds a GUI application and demands a display only for that
// subcommand.
const ToolCommandRegistrar registrar{{QStringLiteral("mail"), kUsage, run, [](const QStringList &args) {
                                          return !args.isEmpty() && args.first() == QLatin1String("edit");
                                      }}};

} // namespace
