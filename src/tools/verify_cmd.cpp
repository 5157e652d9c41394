// qvtool verify / extract: checks gz, zip and encrypted copies and writes their data back.
#include "command.h"
#include "copyengine/copyreader.h"
#include "copyengine/encryption.h"
#include "copyengine/fileerrors.h"
#include "foundation/translate.h"

#include <memory>

namespace {

const QString kVerifyUsage = QStringLiteral(
    "verify [--password P] FILE...  check gz, zip or encrypted copies (CRC or authentication code)");
const QString kExtractUsage = QStringLiteral(
    "extract [--password P] FILE DEST\n"
    "                             write the original data of a gz, zip or encrypted copy back");

// Takes "--password P" from the front of the arguments.
bool takePassword(QStringList &args, std::unique_ptr<TEncryption> *crypt)
{
    // The option is looked for only at the front. "--password" without a value returns false,
    // which the callers turn into the usage error. Without the option crypt stays null and the
    // readers get nullptr.
    if (!args.isEmpty() && args.first() == QLatin1String("--password")) {
        if (args.size() < 2)
            return false;
        *crypt = std::make_unique<TEncryption>(args.at(1).toUtf8(), 3, 0x40000);
        args = args.mid(2);
    }
    return true;
}

void report(int code, const QString &file, const QString &message)
{
    // The code is written as at least four zero-padded hex digits, so 0x2a gives "0x002a <text>".
    // A non-empty system message is appended after " - ".
    const QString line =
        QStringLiteral("0x%1 %2").arg(code, 4, 16, QLatin1Char('0')).arg(CopyErrorText(code, file));
    ToolErr(message.isEmpty() ? line : line + QStringLiteral(" - ") + message);
}

// Needs at least one FILE. Each file gets a fresh reader sharing the one encryption object, and
// failures do not stop the loop. The exit code is 1 when any file failed.
int runVerify(const QStringList &arguments)
{
    QStringList args = arguments;
    std::unique_ptr<TEncryption> crypt;
    if (!takePassword(args, &crypt) || args.isEmpty())
        return ToolUsageError(kVerifyUsage);
    int failed = 0;
    for (const QString &file : args) {
        TCopyReader reader(crypt.get());
        const int code = reader.Verify(file);
        if (code != 0) {
            report(code, file, reader.SysErrorMsg());
            ++failed;
        } else {
            ToolOut(QStringLiteral("%1: OK").arg(file));
        }
    }
    return failed ? 1 : 0;
}

// The destination that could not be written, and the archive it came from.
void reportExtract(int code, const QString &archive, const QString &dest, const QString &message)
{
    // The text names the destination and adds, as context, the archive it came from.
    const QString text = CopyErrorText(code, dest, _("from \"%1\"").arg(archive));
    const QString line = QStringLiteral("0x%1 %2").arg(code, 4, 16, QLatin1Char('0')).arg(text);
    ToolErr(message.isEmpty() ? line : line + QStringLiteral(" - ") + message);
}

int runExtract(const QStringList &arguments)
{
    QStringList args = arguments;
    std::unique_ptr<TEncryption> crypt;
    // Exactly FILE and DEST must remain after the optional password.
    if (!takePassword(args, &crypt) || args.size() != 2)
        return ToolUsageError(kExtractUsage);
    TCopyReader reader(crypt.get());
    const int code = reader.Extract(args.at(0), args.at(1));
    if (code != 0) {
        // Damage is the archive's; anything else concerns the output.
        const int number = CopyError::Number(code);
        // Codes in this set are reported against the archive path through report. All others are
        // reported against the reader's OutputPath through reportExtract.
        const bool archiveSide = number == CopyError::Number(CopyError::VerifyFailed) ||
                                 number == CopyError::IllegalHeader || number == CopyError::CannotRead ||
                                 number == CopyError::Number(CopyError::NotFound) ||
                                 number == CopyError::Number(CopyError::OpenFailed) ||
                                 number == CopyError::Number(CopyError::ReadFailed);
        if (archiveSide)
            report(code, args.at(0), reader.SysErrorMsg());
        else
            reportExtract(code, args.at(0), reader.OutputPath(), reader.SysErrorMsg());
        return 1;
    }
    // Prints the reader's OutputPath rather than DEST as given.
    ToolOut(reader.OutputPath());
    return 0;
}

} // namespace

static ToolCommandRegistrar registrar({
    {QStringLiteral("verify"), kVerifyUsage, runVerify},
    {QStringLiteral("extract"), kExtractUsage, runExtract},
});
