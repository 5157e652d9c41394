/*
 * Copies a file through a temporary sibling. The source is checked with stat and read in blocks
 * into a new file, which gets its timestamps and mode before it is closed and renamed over dest.
 * Every failure goes through fail, which throws ECopyError; TempGuard's destructor then unlinks
 * the temporary, unless the final rename has set keep.
 */
#include "copyfilewithtime.h"
#include "clock.h"
#include "extfilestream.h"
#include "translate.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace qv {

namespace {

// Translates the message template before putting the file name into it.
[[noreturn]] void fail(const char *text, const QString &fileName, int code)
{
    throw ECopyError(_(text).arg(fileName), fileName, code);
}

QString temporaryNameBeside(const QString &dest)
{
    for (;;) {
        const QString name = dest + QStringLiteral(".qvtmp-") +
                             QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        // The isSymLink test also rejects a dangling link, which exists() reports as absent.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

// Removes the temporary file unless the copy completed.
struct TempGuard {
    QString name;
    bool keep = false;
    ~TempGuard()
    {
        if (!keep && !name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
    }
};

} // namespace

void CopyFileWithTime(const QString &source, const QString &dest, int attr, int bufSize)
{
    // Identical names need no work; other names for the same file are caught by the inode check
    // below.
    if (source == dest)
        return;
    struct stat srcStat;
    if (dest.isEmpty() || ::stat(QFile::encodeName(source).constData(), &srcStat) != 0)
        fail("File not found: \"%1\"", source, ENOENT);
    // Another name of the same file (a link, "./x"): copying would truncate the source.
    struct stat destStat;
    if (::stat(QFile::encodeName(dest).constData(), &destStat) == 0) {
        if (destStat.st_dev == srcStat.st_dev && destStat.st_ino == srcStat.st_ino)
            return;
        if (S_ISDIR(destStat.st_mode))
            fail("Error creating \"%1\"", dest, EISDIR);
    }

    std::unique_ptr<TExtFileStream> in;
    try {
        in = std::make_unique<TExtFileStream>(source, fmOpenRead | fmShareDenyWrite);
    } catch (const EExtFileStreamError &e) {
        fail("Error opening \"%1\"", source, e.ErrorCode());
    }
    TempGuard temp{temporaryNameBeside(dest)};
    std::unique_ptr<TExtFileStream> out;
    try {
        out = std::make_unique<TExtFileStream>(temp.name, fmCreate, 0666);
    } catch (const EExtFileStreamError &e) {
        temp.name.clear(); // nothing was created
        fail("Error creating \"%1\"", dest, e.ErrorCode());
    }

    // Buffers below 4096 bytes, including zero or negative sizes, are raised to 4096.
    std::vector<char> buffer(static_cast<size_t>(qMax(bufSize, 4096)));
    for (;;) {
        qint64 got = 0;
        if (const int rc = in->Read(buffer.data(), static_cast<qint64>(buffer.size()), got))
            fail("Error reading from \"%1\"", source, rc);
        if (got == 0)
            break;
        qint64 written = 0;
        const int rc = out->Write(buffer.data(), got, written);
        // A short write without an error code is treated as a full disk.
        if (rc != 0 || written < got)
            fail("Error writing to \"%1\"", dest, rc != 0 ? rc : ENOSPC);
    }

    // The cut-off comes from Now(), so tests can fix it; a clamped time gets zero nanoseconds.
    timespec now{};
    now.tv_sec = static_cast<time_t>(Now().toSecsSinceEpoch());
    timespec times[2];
    // UTIME_OMIT leaves the copy's access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = srcStat.st_mtim;
    if (times[1].tv_sec > now.tv_sec + 24 * 3600)
        times[1] = now;
    if (::futimens(out->Handle(), times) != 0)
        fail("Error setting timestamps of \"%1\"", dest, errno);

    mode_t mode = srcStat.st_mode & 0777;
    if (attr >= 0) {
        // A new file's permissions (the user's umask applied), made read-only or owner-writable.
        struct stat created;
        if (::fstat(out->Handle(), &created) != 0)
            fail("Error setting attributes of \"%1\"", dest, errno);
        // With a umask of 022 the new file has mode 0644. Then attr 1 gives 0444 and attr 0 keeps
        // 0644, whatever the source's mode was.
        mode = created.st_mode & 0777;
        if (attr & 0x01)
            mode &= ~0222;
        else
            mode |= 0200;
    }
    if (::fchmod(out->Handle(), mode) != 0)
        fail("Error setting attributes of \"%1\"", dest, errno);
    // Close can still report a write error, so it is checked before the rename makes the copy
    // visible.
    if (const int rc = out->Close())
        fail("Error writing to \"%1\"", dest, rc);
    if (::rename(QFile::encodeName(temp.name).constData(), QFile::encodeName(dest).constData()) != 0)
        fail("Error creating \"%1\"", dest, errno);
    temp.keep = true;
}

} // namespace qv
