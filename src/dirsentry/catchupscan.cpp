#include "catchupscan.h"

#include "copyengine/storedcopyinfo.h"
#include "tasks/destinationlayout.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies carry the original's time; zip headers keep it in 2-second steps.
constexpr qint64 kTimeSlack = 2;

struct Candidate {
    QByteArray name; // as stored in the folder
    QString text;    // decoded once, for the selection and the queue
    qint64 size = 0;
    qint64 modTime = 0;
};

bool sameFile(const Candidate &c, qint64 size, qint64 modTime)
{
    return c.size == size && qAbs(c.modTime - modTime) <= kTimeSlack;
}

bool isDotOrDotDot(const char *n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// Appends the names of `files` (in `relDir`) whose copy in `destFolder` is missing or differs.
void compareWithCopies(const CatchUpJob &job, const TMatchList &noComp, const QString &relDir,
                       const QString &destFolder, const QList<Candidate> &files, QStringList *queued)
{
    // One descriptor for the folder: every copy is then looked up by its bare name.
    const int destFd = ::open(QFile::encodeName(destFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const Candidate &c : files) {
        const QString &name = c.text;
        bool unchanged = false;
        if (destFd >= 0) {
            const DestinationLayout::Plan plan = DestinationLayout::PlanFor(job.compress, noComp, name);
            if (plan.suffix.isEmpty()) {
                struct stat st {};
                unchanged = ::fstatat(destFd, c.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISREG(st.st_mode) && sameFile(c, st.st_size, st.st_mtim.tv_sec);
            } else {
                TStoredCopyInfo info;
                unchanged = ReadStoredCopyInfo(destFolder + name + plan.suffix, job.compress, &info) &&
                            sameFile(c, info.size, info.modTime);
            }
        }
        if (!unchanged)
            queued->append(relDir + name);
    }
    if (destFd >= 0)
        ::close(destFd);
}

// Looks at the copies in a thread of its own while the caller lists the next folders, so
// that the two halves of the work run side by side (as rsync's sender and generator do).
class CopyChecker {
public:
    CopyChecker(const CatchUpJob &job, const TMatchList &noComp, const std::atomic<bool> &abort)
        : m_job(job), m_noComp(noComp), m_abort(abort), m_thread([this] { run(); })
    {
    }
    ~CopyChecker() { finish(); }

    void add(const QString &relDir, const QString &destFolder, QList<Candidate> files)
    {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back({relDir, destFolder, std::move(files)});
        }
        m_wake.notify_one();
    }
    // Waits until every folder handed over is done; what needs a backup.
    QStringList finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return std::move(m_queued);
    }

private:
    struct Folder {
        QString relDir;
        QString destFolder;
        QList<Candidate> files;
    };

    void run()
    {
        for (;;) {
            Folder folder;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_done || !m_work.empty(); });
                if (m_work.empty())
                    return;
                folder = std::move(m_work.front());
                m_work.pop_front();
            }
            if (!m_abort.load(std::memory_order_relaxed))
                compareWithCopies(m_job, m_noComp, folder.relDir, folder.destFolder, folder.files, &m_queued);
        }
    }

    const CatchUpJob &m_job;
    const TMatchList &m_noComp;
    const std::atomic<bool> &m_abort;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Folder> m_work;
    bool m_done = false;
    QStringList m_queued; // the checker's own until finish()
    std::thread m_thread; // last: starts once everything above exists
};

} // namespace

QStringList CatchUpScan::Run(const CatchUpJob &job, const std::atomic<bool> &abort)
{
    TMatchList noComp;
    noComp.SetCommaText(job.noComp);
    CopyChecker checker(job, noComp, abort);
    QString base = QDir::cleanPath(job.dir);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QByteArray baseBytes = QFile::encodeName(base);

    // Folders relative to the base, each with a trailing "/" ("" is the base itself).
    QList<QByteArray> stack{QByteArray()};
    QList<Candidate> files;
    while (!stack.isEmpty() && !abort.load(std::memory_order_relaxed)) {
        const QByteArray relDir = stack.takeLast();
        const int fd =
            ::open((baseBytes + relDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        DIR *d = ::fdopendir(fd);
        if (!d) {
            ::close(fd);
            continue;
        }
        const QString relDirText = QFile::decodeName(relDir);
        files.clear();
        unsigned seen = 0;
        while (const dirent *ent = ::readdir(d)) {
            // A stop request is also heard inside a folder of many files.
            if ((++seen & 1023) == 0 && abort.load(std::memory_order_relaxed))
                break;
            const char *n = ent->d_name;
            if (isDotOrDotDot(n))
                continue;
            unsigned char type = ent->d_type;
            struct stat st {};
            bool statted = false;
            if (type == DT_UNKNOWN) {
                // Some file systems do not say the type while listing.
                if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                statted = true;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                stack.append(relDir + n + '/');
                continue;
            }
            // Links, devices and sockets are not backed up (the watcher does not follow links either).
            if (type != DT_REG)
                continue;
            // The selection needs no file system access; only selected files are looked at.
            const QString name = QFile::decodeName(n);
            if (!job.filter.Passes(relDirText + name))
                continue;
            if (!statted && ::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            files.append({QByteArray(n), name, qint64(st.st_size), qint64(st.st_mtim.tv_sec)});
        }
        ::closedir(d);
        if (files.isEmpty() || abort.load(std::memory_order_relaxed))
            continue;
        const QString destFolder =
            DestinationLayout::DestinationFile(job.destRoot, job.drv, base + relDirText);
        checker.add(relDirText, destFolder, std::move(files));
        files = QList<Candidate>();
    }
    QStringList queued = checker.finish();
    // In the pending list's order, so that taking them over appends instead of inserting.
    std::sort(queued.begin(), queued.end());
    return queued;
}

CatchUpScanner::CatchUpScanner(QList<CatchUpJob> jobs, QObject *parent)
    : QThread(parent), m_jobs(std::move(jobs))
{
}

CatchUpScanner::~CatchUpScanner()
{
    m_abort = true;
    wait();
}

void CatchUpScanner::run()
{
    for (const CatchUpJob &job : std::as_const(m_jobs)) {
        if (m_abort)
            return;
        const QStringList files = CatchUpScan::Run(job, m_abort);
        if (m_abort)
            return;
        Q_EMIT Scanned(job.id, files);
    }
}
