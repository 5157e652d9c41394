// qvtool copy: copies files plain, as gz or zip, optionally encrypted, through the copy engine.
#include "command.h"
#include "copyengine/encryption.h"
#include "copyengine/fileerrors.h"
#include "copyengine/wincopythread.h"
#include "foundation/translate.h"

#include <QFileInfo>

#include <memory>

namespace {

// Printed by ToolUsageError on any unknown option, bad option value or missing path.
const QString kUsage = QStringLiteral(
    "copy [--gz|--zip] [--compress] [--verify] [--overwrite] [--no-temp] [--password P [--key-mode 1|2|3]]\n"
    "     [--level 0-9] [--buffer BYTES] SRC... DEST\n"
    "                             copy files (DEST a file for one SRC, else a folder); a copy gets its\n"
    "                             name only when complete unless --no-temp");

// Errors about reading name the source first, errors about writing the destination;
// the other file follows, so a script's log tells both.
QString failureLine(int code, const QString &src, const QString &dest)
{
    const int number = CopyError::Number(code);
    // Only not-found, open and read failures count as the source's; every other error names the
    // destination first.
    const bool sourceSide = number == CopyError::Number(CopyError::NotFound) ||
                            number == CopyError::Number(CopyError::OpenFailed) ||
                            number == CopyError::Number(CopyError::ReadFailed);
    const QString text = sourceSide ? CopyErrorText(code, src, _("to \"%1\"").arg(dest))
                                    : CopyErrorText(code, dest, _("from \"%1\"").arg(src));
    // Code as at least four hex digits: 8460 prints as "0x210c".
    return QStringLiteral("0x%1 %2").arg(code, 4, 16, QLatin1Char('0')).arg(text);
}

int runCopy(const QStringList &args)
{
    bool gz = false, zip = false, compress = false, verify = false, overwrite = false, temp = true;
    QString password;
    bool havePassword = false;
    // level -1 leaves the engine's deflate level alone, since SetDeflateLevel is only called for 0
    // to 9; buffer defaults to 0x80000, 512 KiB.
    int keyMode = 3, level = -1, buffer = 0x80000;
    QStringList paths;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Consumes the next argument as the option's value; a missing, non-numeric or out-of-range
        // one fails, e.g. "--level 12".
        auto value = [&](int *out, int lo, int hi) {
            bool ok = false;
            const int v = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok || v < lo || v > hi)
                return false;
            *out = v;
            return true;
        };
        if (a == QLatin1String("--gz"))
            gz = true;
        else if (a == QLatin1String("--zip"))
            zip = true;
        else if (a == QLatin1String("--compress"))
            compress = true;
        else if (a == QLatin1String("--verify"))
            verify = true;
        else if (a == QLatin1String("--overwrite"))
            overwrite = true;
        else if (a == QLatin1String("--no-temp"))
            temp = false;
        else if (a == QLatin1String("--password") && i + 1 < args.size()) {
            // Taken only when a value follows; "--password" as the last argument reaches the "--"
            // branch below and is a usage error.
            password = args.at(++i);
            havePassword = true;
        } else if (a == QLatin1String("--key-mode")) {
            if (!value(&keyMode, 1, 3))
                return ToolUsageError(kUsage);
        } else if (a == QLatin1String("--level")) {
            if (!value(&level, 0, 9))
                return ToolUsageError(kUsage);
        } else if (a == QLatin1String("--buffer")) {
            if (!value(&buffer, 4096, 0x10000000))
                return ToolUsageError(kUsage);
        } else if (a.startsWith(QLatin1String("--")) || (gz && zip))
            return ToolUsageError(kUsage);
        else
            paths << a;
    }
    // Both --gz and --zip are refused: inside the loop once both are set and a path follows, here
    // when they come last.
    if (paths.size() < 2 || (gz && zip))
        return ToolUsageError(kUsage);
    // The last path is DEST; several sources need DEST to be an existing folder, one source may
    // name a file.
    const QString dest = paths.takeLast();
    const bool destIsFolder = QFileInfo(dest).isDir();
    if (paths.size() > 1 && !destIsFolder) {
        ToolErr(QStringLiteral("qvtool copy: \"%1\" is not a folder").arg(dest));
        return 2;
    }
    TCopyOptions options{coTimeStamp, coAttributes, coCheckTime};
    // --compress alone gives the same gz output as --gz.
    if (gz || compress)
        options << coCompress;
    if (zip)
        options << coZipCompress;
    if (verify)
        options << coVerify;
    if (overwrite)
        options << coOverwrite;
    if (temp)
        options << coTempName;
    // Suffix applies only inside a folder: "/a/b.txt" copied with --gz into folder "/out" becomes
    // "/out/b.txt.gz"; a DEST file name is used as given.
    const QString suffix = zip                ? QStringLiteral(".zip")
                           : (gz || compress) ? QStringLiteral(".gz")
                                              : QString();
    // Null without --password; otherwise one TEncryption serves every copy.
    std::unique_ptr<TEncryption> crypt;
    if (havePassword)
        crypt = std::make_unique<TEncryption>(password.toUtf8(), keyMode, quint32(buffer));

    int failed = 0;
    for (const QString &src : paths) {
        const QString target =
            destIsFolder ? dest + QLatin1Char('/') + QFileInfo(src).fileName() + suffix : dest;
        TWinCopyThread t(src, target, crypt.get(), options, true, buffer, QThread::InheritPriority);
        if (level >= 0)
            t.SetDeflateLevel(level);
        // Each source is copied in turn, and its result is read when RunHere returns.
        t.RunHere();
        const int code = t.ErrorCode();
        if (code == 0)
            continue;
        const QString line = failureLine(code, src, target);
        ToolErr(t.SysErrorMsg().isEmpty() ? line : line + QStringLiteral(" - ") + t.SysErrorMsg());
        // Warnings are printed but not counted as failures.
        if (!CopyError::IsWarning(code))
            ++failed;
    }
    // 1 when any copy failed, 0 otherwise, even after warnings; usage errors return 2 earlier.
    return failed ? 1 : 0;
}

} // namespace

static ToolCommandRegistrar registrar({
    {QStringLiteral("copy"), kUsage, runCopy},
});
