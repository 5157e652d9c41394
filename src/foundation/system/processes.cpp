/*
 * Starts programs, waits for them and searches the process list, all through the ProcessControl
 * currently in effect. StartProcess splits the command line and raises EProcessError on failure.
 * WaitForProcess polls finished() in steps of at most 100 ms and runs events between polls.
 * IsProgramRunning compares names or executable paths.
 */
#include "processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cerrno>

namespace qv {
namespace {

constexpr int kWaitStepMs = 100;

// Lets the caller's windows stay responsive for a while.
void keepEventsRunning(int milliseconds)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The local loop runs only on the application's thread; any other thread sleeps instead.
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(milliseconds);
    }
}

QString withoutExe(const QString &name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

bool sameName(const QString &a, const QString &b)
{
    // An empty first name never matches, so unreadable exe paths or command lines match nothing.
    return !a.isEmpty() && withoutExe(a).compare(withoutExe(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TProcessHandle StartProcess(const QString &commandLine, const QString &workDir)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        throw EProcessError(qt_error_string(ENOENT), ENOENT);
    QString program = words.takeFirst();
    // A relative program path names a file below the caller's folder, not below `workDir`.
    if (program.contains(QLatin1Char('/')) && QFileInfo(program).isRelative())
        program = QFileInfo(program).absoluteFilePath();
    int error = 0;
    const TProcessHandle handle = Processes()->start(program, words, workDir, &error);
    if (handle == 0) {
        // A failed start that sets no errno is reported as ENOENT.
        if (error == 0)
            error = ENOENT;
        throw EProcessError(qt_error_string(error), error);
    }
    return handle;
}

quint32 WaitForProcess(TProcessHandle handle, quint32 milliseconds, bool keepWaiting)
{
    ProcessControl *control = Processes();
    QElapsedTimer clock;
    clock.start();
    quint32 waitResult = 0;
    int exitCode = 0;
    int error = 0;
    bool ended = false;
    for (;;) {
        ended = control->finished(handle, &exitCode, &error);
        if (ended)
            break;
        // A lookup error closes the handle and returns the errno itself, without kExitCodeFlag.
        if (error != 0) {
            control->close(handle);
            return quint32(error);
        }
        qint64 step = kWaitStepMs;
        if (milliseconds > 0) {
            const qint64 left = qint64(milliseconds) - clock.elapsed();
            if (left <= 0) {
                waitResult = kWaitTimeout;
                break;
            }
            // E.g. 250 ms waits in steps of 100, 100 and 50, then times out. With 0 the step stays
            // at 100 and the wait has no limit.
            step = qMin(step, left);
        }
        keepEventsRunning(int(step));
    }
    if (waitResult == kWaitTimeout && !keepWaiting)
        return kWaitTimeout;
    // After a time-out with keepWaiting the result becomes kStillActive | kExitCodeFlag,
    // 0x20000103, and the handle is closed.
    if (!ended)
        exitCode = int(kStillActive);
    control->close(handle);
    // Exit code 3 gives 0x20000003; exit 0 returns waitResult, which is 0 once the process has
    // ended.
    return exitCode == 0 ? waitResult : (quint32(exitCode) | kExitCodeFlag);
}

bool IsProgramRunning(const QString &name, bool fullPath)
{
    if (name.isEmpty())
        return false;
    const QList<ProcessEntry> list = Processes()->processes();
    for (const ProcessEntry &process : list) {
        if (fullPath) {
            // Processes of other users do not show their executable: skipped.
            if (!process.exePath.isEmpty() && process.exePath.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        // The kernel's name holds at most 15 characters.
        const QString wanted = withoutExe(name);
        // Matches the file name of the executable, of argv0, or the kernel name against the first
        // 15 characters: "averylongprogramname.exe" is compared as "averylongprogra".
        if (sameName(QFileInfo(process.exePath).fileName(), wanted) ||
            sameName(QFileInfo(process.argv0).fileName(), wanted) || sameName(process.name, wanted.left(15)))
            return true;
    }
    return false;
}

} // namespace qv
