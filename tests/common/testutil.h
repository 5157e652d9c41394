#pragma once

// Small helpers shared by the tests: running the suite's programs as a user would.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qvtest {

struct RunResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QString binPath(const QString &program)
{
    return QStringLiteral(QV_BIN_DIR "/") + program;
}

struct RunOptions {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString workingDirectory; // empty: the test's own
    QByteArray input;         // written to stdin, which is then closed
    int timeoutMs = 60000;
};

// Runs `executable` and waits for it; a program that does not start or end in time gives
// exit code -1.
inline RunResult runExecutable(const QString &executable, const QStringList &args,
                               const RunOptions &options = {})
{
    QProcess p;
    p.setProcessEnvironment(options.env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    p.start(executable, args);
    RunResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(options.input);
    p.closeWriteChannel();
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs one of the suite's programs and waits for it (at most timeoutMs).
inline RunResult run(const QString &program, const QStringList &args, int timeoutMs = 60000,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    RunOptions options;
    options.env = env;
    options.timeoutMs = timeoutMs;
    return runExecutable(binPath(program), args, options);
}

inline RunResult qvtool(const QStringList &args, int timeoutMs = 60000)
{
    return run(QStringLiteral("qvtool"), args, timeoutMs);
}

} // namespace qvtest
