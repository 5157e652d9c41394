#include "backupthread.h"

#include "copyengine/storedcopyinfo.h"
#include "copyengine/tempname.h"
#include "filecopier.h"
#include "foundation/translate.h"
#include "tasks/copyoptions.h"
#include "tasks/destinationlayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kKindMask = 0x0F00;
constexpr int kWarningKind = 0x0200;

// Temporaries written before this moment belong to an earlier process.
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// True when the file is gone afterwards (absent counts as deleted).
bool removeFile(const QString &path)
{
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return true;
    return std::remove(QFile::encodeName(path).constData()) == 0;
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The CRC-32 of the original as a compressed copy records it: a gz copy ends with it, a zip
// copy's local header carries it (the engine writes no data descriptor).
bool storedCrc(const QString &copy, int compress, quint32 *crc)
{
    QFile f(copy);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray b;
    if (compress == 1) {
        if (f.size() < 18 || !f.seek(f.size() - 8))
            return false;
        b = f.read(4);
    } else {
        const QByteArray h = f.read(30);
        if (h.size() < 30 || (quint8(h.at(6)) & 0x08))
            return false;
        b = h.mid(14, 4);
    }
    if (b.size() != 4)
        return false;
    *crc = quint32(quint8(b.at(0))) | quint32(quint8(b.at(1))) << 8 | quint32(quint8(b.at(2))) << 16 |
           quint32(quint8(b.at(3))) << 24;
    return true;
}

bool fileCrc(const QString &path, quint32 *crc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    uLong c = crc32(0, nullptr, 0);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        c = crc32(c, reinterpret_cast<const Bytef *>(buf.constData()), uInt(n));
    }
    *crc = quint32(c);
    return true;
}

} // namespace

TBackupThread::TBackupThread(Job job, std::shared_ptr<FileCopier> copier, std::function<QString()> timeText,
                             QObject *parent)
    : QThread(parent), m_job(std::move(job)), m_copier(std::move(copier)), m_timeText(std::move(timeText))
{
    m_noComp.SetCommaText(m_job.noComp);
    if (!m_job.dest.isEmpty() && !m_job.dest.endsWith(QLatin1Char('/')))
        m_job.dest += QLatin1Char('/');
}

TBackupThread::~TBackupThread()
{
    m_stop = true;
    wait();
}

void TBackupThread::run()
{
    // A worker that fails unexpectedly must still finish, and its files stay queued.
    int next = 0;
    try {
        for (; next < m_job.files.size(); ++next) {
            if (m_stop)
                break;
            const QString &rel = m_job.files.at(next);
            const QString source = QDir(m_job.base).filePath(rel);
            int shifted = 0;
            QString sysMsg;
            m_versionLost.clear();
            const int code = backupFile(source, &shifted, &sysMsg);
            bool done = true;
            QString line = m_timeText() + QStringLiteral(" - ") +
                           QStringLiteral("%1").arg(m_job.id, 2, 10, QLatin1Char('0')) +
                           QStringLiteral(": ") + source + QStringLiteral(" => ") + m_job.dest;
            if (shifted > 0)
                line += QStringLiteral(" (+%1)").arg(shifted);
            if (code != 0) {
                line += QStringLiteral("\r\n  *** ") + m_copier->ErrorText(code);
                if (!sysMsg.isEmpty())
                    line += QStringLiteral(" - ") + sysMsg;
                const bool failed = (code & kKindMask) != kWarningKind;
                if (failed && exists(source)) {
                    m_failed.append(rel);
                    done = false;
                    line += QStringLiteral(" - ") + _("queued again for the next backup");
                }
            }
            if (!m_versionLost.isEmpty())
                line += QStringLiteral("\r\n  *** ") + m_versionLost;
            Q_EMIT Report(line);
            if (done)
                Q_EMIT FileDone(rel);
        }
    } catch (...) {
        Q_EMIT Report(QStringLiteral("  *** ") + m_timeText() + QStringLiteral(" - ") +
                      QStringLiteral("%1").arg(m_job.id, 2, 10, QLatin1Char('0')) + QStringLiteral(": ") +
                      _("The backup was interrupted by an unexpected error!"));
        ++next;
    }
    // Files not reached (stop request or unexpected end) stay pending.
    for (; next < m_job.files.size(); ++next)
        m_failed.append(m_job.files.at(next));
}

int TBackupThread::backupFile(const QString &source, int *shifted, QString *sysMsg)
{
    const QString base = DestinationLayout::DestinationFile(m_job.dest, m_job.drv, source);
    const DestinationLayout::Plan plan = DestinationLayout::PlanFor(m_job.compress, m_noComp, source);
    const QString folder = QFileInfo(base).absolutePath();
    QDir().mkpath(folder);
    removeLeftovers(folder, QFileInfo(source).absolutePath());
    const QString file = base + plan.suffix;
    // Taken up again after an interrupted pass: another version would push out an older one
    // for a copy that is already there.
    if (upToDate(source, file, plan.suffix))
        return 0;
    // Every copy is written under a temporary name and gets its name only when complete.
    // A new file goes straight to its name; an existing one is replaced only after the new
    // copy is complete and the older versions have moved on.
    const quint16 options = plan.options | DsCopyOption::TempName;
    const bool replace = exists(file);
    const QString target = replace ? TempCopyName(file) : file;

    int code = m_copier->Copy(source, target, options, sysMsg);
    if (code != 0 && (code & kKindMask) != kWarningKind) {
        // A partial copy must not look like a backup, and no temporary file stays behind.
        removeFile(target);
        return code;
    }
    if (!replace || !exists(target))
        return code;
    const int rotated = rotate(file, base, plan.suffix, shifted);
    if (rotated != 0) {
        removeFile(target);
        return rotated;
    }
    if (!renameFile(target, file)) {
        removeFile(target);
        return RenameTempError;
    }
    const QFile::Permissions perms = QFile::permissions(source);
    if (perms && !QFile::setPermissions(file, perms))
        return RenameTempError;
    return code;
}

bool TBackupThread::upToDate(const QString &source, const QString &copy, const QString &suffix)
{
    const int compress = suffix.isEmpty() ? 0 : suffix == QLatin1String(".gz") ? 1 : 2;
    struct stat src {};
    if (::stat(QFile::encodeName(source).constData(), &src) != 0)
        return false;
    TStoredCopyInfo info;
    if (!ReadStoredCopyInfo(copy, compress, &info) || info.size != qint64(src.st_size))
        return false;
    if (compress == 0) {
        // A plain copy carries the time to the microsecond: two saves of the same length
        // within a second still count as different.
        struct stat dst {};
        return ::stat(QFile::encodeName(copy).constData(), &dst) == 0 &&
               dst.st_mtim.tv_sec == src.st_mtim.tv_sec &&
               dst.st_mtim.tv_nsec / 1000 == src.st_mtim.tv_nsec / 1000;
    }
    // gz headers keep whole seconds, zip headers steps of two.
    const qint64 slack = compress == 1 ? 1 : 2;
    if (qAbs(info.modTime - qint64(src.st_mtim.tv_sec)) > slack)
        return false;
    // Two saves of the same length within those seconds look alike; the checksum tells them apart.
    quint32 stored = 0;
    quint32 actual = 0;
    return storedCrc(copy, compress, &stored) && fileCrc(source, &actual) && stored == actual;
}

void TBackupThread::removeLeftovers(const QString &folder, const QString &sourceFolder)
{
    if (m_cleaned.contains(folder))
        return;
    m_cleaned.insert(folder);
    const QDateTime before = m_job.staleBefore.isValid() ? m_job.staleBefore : kProcessStart;
    const QStringList suffixes{QString(), QStringLiteral(".gz"), QStringLiteral(".zip")};
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        const bool ours = IsTempCopyName(name);
        if (!ours && !name.endsWith(QLatin1String(".tmp")))
            continue;
        if (it.fileInfo().lastModified() >= before)
            continue; // may be a copy running now
        // A file of that name in the source folder makes it the copy of a file of the user's.
        if (QFileInfo::exists(sourceFolder + QLatin1Char('/') + name))
            continue;
        if (!ours) {
            // "<name>.tmp" beside "<name>" or its first version is what an interrupted
            // rotation of earlier program versions left.
            const QString stem = folder + QLatin1Char('/') + name.chopped(4);
            bool rotated = exists(stem);
            for (const QString &suffix : suffixes) {
                if (!rotated && stem.endsWith(suffix))
                    rotated = exists(DestinationLayout::VersionName(stem.chopped(suffix.size()), 1, suffix));
            }
            if (!rotated)
                continue;
        }
        removeFile(it.filePath());
    }
}

int TBackupThread::rotate(const QString &file, const QString &base, const QString &suffix, int *shifted)
{
    // The new copy takes the name with one rename, which replaces the current copy at once:
    // the name never stands empty, even for a process killed in between.
    if (m_job.retain <= 0)
        return 0;
    const QString first = DestinationLayout::VersionName(base, 1, suffix);
    // A pass ended between keeping the current copy and replacing it: the version is kept
    // already, and rotating again would push out an older one.
    struct stat current {};
    struct stat kept {};
    if (::stat(QFile::encodeName(file).constData(), &current) == 0 &&
        ::stat(QFile::encodeName(first).constData(), &kept) == 0 && current.st_ino == kept.st_ino &&
        current.st_dev == kept.st_dev)
        return 0;
    for (int j = m_job.retain; j >= 2; --j) {
        const QString older = DestinationLayout::VersionName(base, j - 1, suffix);
        const QString newer = DestinationLayout::VersionName(base, j, suffix);
        // A version that cannot move stays where it is; the others still rotate.
        if (exists(older) && removeFile(newer) && renameFile(older, newer))
            ++*shifted;
    }
    // The current copy becomes the first version as a second name of the same data, so that
    // its own name keeps it until the new copy replaces it; where the file system has no such
    // links (FAT, exFAT) it is renamed, and the name is empty for a moment.
    if (removeFile(first) &&
        (::link(QFile::encodeName(file).constData(), QFile::encodeName(first).constData()) == 0 ||
         renameFile(file, first))) {
        ++*shifted;
        return 0;
    }
    // The current copy gives way to the new one; the log says that its version is gone (a
    // version name too long for the file system, for example).
    m_versionLost = QString(_("The previous version could not be kept as \"%1\": %2"))
                        .arg(QFileInfo(first).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    return 0;
}
