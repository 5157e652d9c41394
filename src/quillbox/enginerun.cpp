/*
 * Runs the backup engine as a child process and turns its end into a result code and message.
 * Start sets up a fresh QProcess and reports every outcome, including a start that fails or is
 * refused, through finish(). finish() clears the running flag and emits runningChanged(false),
 * then finished(). Run wraps Start in a local event loop that quits on finished().
 */
#include "enginerun.h"

#include "foundation/engineexittext.h"
#include "foundation/translate.h"

#include <QEventLoop>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string.h>

EngineRun::EngineRun(QObject *parent) : QObject(parent) {}

EngineRun::~EngineRun()
{
    // Killing the engine in the middle of a backup would leave a broken copy: let it end.
    if (m_process) {
        // Disconnecting first stops finish() and its signals from firing into an object that is
        // being destroyed.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning)
            m_process->waitForFinished(-1);
    }
}

QString EngineRun::SignalText(int signal)
{
    // sigabbrev_np gives the name without SIG, or null for an unknown number; so 9 reads "SIGKILL
    // (Killed)" and an unknown 99 reads "signal 99".
    const char *abbrev = sigabbrev_np(signal);
    const char *description = strsignal(signal);
    QString text = abbrev ? QStringLiteral("SIG") + QString::fromLatin1(abbrev)
                          : QStringLiteral("signal %1").arg(signal);
    if (description && *description)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(description) + QLatin1Char(')');
    return text;
}

QString EngineRun::ExitMessage(int exitCode, bool crashed, int *result)
{
    if (crashed) {
        *result = kNoExitCode;
        // On a crash the exit code is read as the number of the signal.
        return _("Error on executing Quorvane: %1").arg(SignalText(exitCode));
    }
    *result = exitCode & 0xFF;
    if (*result == 0)
        return {};
    return _("Error reported by Quorvane: %1!").arg(qv::EngineExitText(*result));
}

void EngineRun::finish(int result, const QString &message)
{
    m_result = result;
    m_message = message;
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished(result, message);
}

void EngineRun::Start(const QString &program, const QString &taskFile, const QStringList &arguments,
                      const QString &workFolder)
{
    if (m_running)
        return;
    m_running = true;
    m_result = 0;
    m_message.clear();
    Q_EMIT runningChanged(true);

    delete m_process;
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(QStringList{taskFile} + arguments);
    m_process->setWorkingDirectory(workFolder.isEmpty() ? QFileInfo(taskFile).absolutePath() : workFolder);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);

    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        int result = 0;
        const QString message = ExitMessage(exitCode, status == QProcess::CrashExit, &result);
        finish(result, message);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end of a started engine arrives through finished()
        finish(kNotStartable, _("Error on starting Quorvane: %1").arg(m_process->errorString()));
    });

    if (program.isEmpty() || !QFileInfo(program).isAbsolute()) {
        // Never looked up on PATH or in the current folder here: the caller found the engine.
        QMetaObject::invokeMethod(
            this,
            [this, program] {
                // The call is queued, so finished() arrives only after Start has returned and Run
                // is already waiting in its loop.
                finish(kNotStartable,
                       _("Error on starting Quorvane: %1").arg(QString::fromLocal8Bit(strerror(ENOENT))) +
                           (program.isEmpty() ? QString() : QStringLiteral(" (") + program + u')'));
            },
            Qt::QueuedConnection);
        return;
    }
    m_process->start();
}

int EngineRun::Run(const QString &program, const QString &taskFile, const QStringList &arguments,
                   const QString &workFolder)
{
    QEventLoop loop;
    connect(this, &EngineRun::finished, &loop, &QEventLoop::quit);
    Start(program, taskFile, arguments, workFolder);
    // If Start ended the run before returning, the loop is skipped, because the quit() it received
    // came before exec() and would be lost.
    if (m_running)
        loop.exec();
    return m_result;
}
