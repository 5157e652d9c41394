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

// Runs one of the suite's programs and waits for it (at most timeoutMs).
inline RunResult run(const QString &program, const QStringList &args, int timeoutMs = 60000,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(binPath(program), args);
    RunResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline RunResult qvtool(const QStringList &args, int timeoutMs = 60000)
{
    return run(QStringLiteral("qvtool"), args, timeoutMs);
}

} // namespace qvtest
