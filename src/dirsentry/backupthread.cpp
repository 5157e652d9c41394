#include "backupthread.h"

#include "tasks/destinationlayout.h"
#include "filecopier.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kKindMask = 0x0F00;
constexpr int kWarningKind = 0x0200;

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

} // namespace

TBackupThread::TBackupThread(Job job, std::shared_ptr<FileCopier> copier,
                             std::function<QString()> timeText, QObject *parent)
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
            const int code = backupFile(source, &shifted);
            QString line = m_timeText() + QStringLiteral(" - ") + QStringLiteral("%1").arg(m_job.id, 2, 10, QLatin1Char('0'))
                           + QStringLiteral(": ") + source + QStringLiteral(" => ") + m_job.dest;
            if (shifted > 0)
                line += QStringLiteral(" (+%1)").arg(shifted);
            if (code != 0) {
                line += QStringLiteral("\r\n  *** ") + m_copier->ErrorText(code);
                const bool failed = (code & kKindMask) != kWarningKind;
                if (failed && exists(source)) {
                    m_failed.append(rel);
                    line += QStringLiteral(" - ") + _("queued again for the next backup");
                }
            }
            Q_EMIT Report(line);
        }
    } catch (...) {
        Q_EMIT Report(QStringLiteral("  *** ") + m_timeText() + QStringLiteral(" - ")
                      + QStringLiteral("%1").arg(m_job.id, 2, 10, QLatin1Char('0')) + QStringLiteral(": ")
                      + _("The backup was interrupted by an unexpected error!"));
        ++next;
    }
    // Files not reached (stop request or unexpected end) stay pending.
    for (; next < m_job.files.size(); ++next)
        m_failed.append(m_job.files.at(next));
}

int TBackupThread::backupFile(const QString &source, int *shifted)
{
    const QString base = DestinationLayout::DestinationFile(m_job.dest, m_job.drv, source);
    const DestinationLayout::Plan plan = DestinationLayout::PlanFor(m_job.compress, m_noComp, source);
    QDir().mkpath(QFileInfo(base).absolutePath());
    const QString file = base + plan.suffix;
    const bool useTemp = exists(file);
    const QString target = useTemp ? file + QStringLiteral(".tmp") : file;

    QString sysMsg;
    int code = m_copier->Copy(source, target, plan.options, &sysMsg);
    if (code != 0 && (code & kKindMask) != kWarningKind) {
        // A partial copy must not look like a backup, and no temporary file stays behind.
        removeFile(target);
        return code;
    }
    if (!useTemp || !exists(target))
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

int TBackupThread::rotate(const QString &file, const QString &base, const QString &suffix, int *shifted)
{
    if (m_job.retain <= 0)
        return removeFile(file) ? 0 : DeleteFileError;
    for (int j = m_job.retain; j >= 2; --j) {
        const QString older = DestinationLayout::VersionName(base, j - 1, suffix);
        const QString newer = DestinationLayout::VersionName(base, j, suffix);
        // A version that cannot move stays where it is; the others still rotate.
        if (exists(older) && removeFile(newer) && renameFile(older, newer))
            ++*shifted;
    }
    const QString first = DestinationLayout::VersionName(base, 1, suffix);
    if (removeFile(first) && renameFile(file, first)) {
        ++*shifted;
        return 0;
    }
    // The current copy must give way so that the new copy can take its name.
    return removeFile(file) ? 0 : DeleteFileError;
}
