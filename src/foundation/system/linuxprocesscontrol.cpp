/*
 * Runs children with posix_spawnp and tracks them by pid. finished() reaps a child with a
 * non-blocking waitpid and caches its exit code until close(). close() on a child that is not yet
 * reaped moves it to a set that each later call reaps once it ends. processes() lists the numeric
 * folders under the proc root and reads each one's name, state, executable and first argument.
 */
#include "linuxprocesscontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace qv {

LinuxProcessControl::LinuxProcessControl(const QString &procRoot) : m_procRoot(procRoot) {}

TProcessHandle LinuxProcessControl::start(const QString &program, const QStringList &arguments,
                                          const QString &workDir, int *error)
{
    reapDetached();
    // words owns the encoded bytes and argv only points into them, so words must outlive the spawn
    // call.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workDir);
    // With no working folder given, the child keeps the caller's current directory.
    if (!workDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The child starts with default signal handling and nothing blocked, whatever
    // the caller's threads have set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawnp searches PATH for a name without a slash and passes on the caller's
    // environment. It returns an error number instead of setting errno.
    const int result = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        *error = result;
        return 0;
    }
    *error = 0;
    return pid;
}

bool LinuxProcessControl::finished(TProcessHandle handle, int *exitCode, int *error)
{
    reapDetached();
    *error = 0;
    // An already reaped child answers from the cache, because a second waitpid on it would fail.
    const auto known = m_exitCodes.constFind(handle);
    if (known != m_exitCodes.constEnd()) {
        *exitCode = *known;
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_t(handle), &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        *error = errno;
        return false;
    }
    if (result == 0)
        return false;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_exitCodes.insert(handle, *exitCode);
    return true;
}

void LinuxProcessControl::close(TProcessHandle handle)
{
    // A handle still in the cache was already reaped and is simply forgotten. Otherwise a positive
    // pid is left for reapDetached.
    if (m_exitCodes.remove(handle) == 0 && handle > 0)
        m_detached.insert(handle);
    reapDetached();
}

void LinuxProcessControl::reapDetached()
{
    // Children we stopped watching must not stay behind as zombies.
    for (auto it = m_detached.begin(); it != m_detached.end();) {
        int status = 0;
        // Any nonzero result drops the pid, whether the child was reaped or waitpid failed, for
        // example with ECHILD.
        if (waitpid(pid_t(*it), &status, WNOHANG) != 0)
            it = m_detached.erase(it);
        else
            ++it;
    }
}

bool LinuxProcessControl::parseStat(const QByteArray &stat, QString *name, char *state)
{
    // The name may itself hold blanks and parentheses: it ends at the last ")".
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    // The text needs a "(", and after the last ")" a blank and the state character, so close + 2
    // must fall inside it.
    if (open < 0 || close < open || close + 2 >= stat.size())
        return false;
    *name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    *state = stat.at(close + 2);
    return true;
}

QList<ProcessEntry> LinuxProcessControl::processes() const
{
    QList<ProcessEntry> result;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString folder = m_procRoot + QLatin1Char('/') + entry;
        // A process may end between listing and reading: skip it then.
        QFile statFile(folder + QStringLiteral("/stat"));
        if (!statFile.open(QIODevice::ReadOnly))
            continue;
        ProcessEntry process;
        process.pid = pid;
        char state = 0;
        // Zombie (Z) and dead (X) processes are left out.
        if (!parseStat(statFile.readAll(), &process.name, &state) || state == 'Z' || state == 'X')
            continue;
        process.exePath = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
        // The kernel marks a removed executable with " (deleted)"; chopping those 10 characters
        // leaves the path.
        if (process.exePath.endsWith(QLatin1String(" (deleted)")))
            process.exePath.chop(10);
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray words = cmdline.read(4096);
            // cmdline separates the arguments with NUL bytes, so argv[0] is the text before the
            // first one.
            process.argv0 = QFile::decodeName(words.left(words.indexOf('\0')));
        }
        result.append(process);
    }
    return result;
}

} // namespace qv
