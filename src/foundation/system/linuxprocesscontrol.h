#pragma once

#include "processcontrol.h"

#include <QHash>
#include <QSet>

namespace qv {

// Processes on Linux: posix_spawn and waitpid for children, /proc (below an
// injectable root, for tests) for the process list.
class LinuxProcessControl : public ProcessControl {
public:
    explicit LinuxProcessControl(const QString &procRoot = QStringLiteral("/proc"));

    TProcessHandle start(const QString &program, const QStringList &arguments, const QString &workDir,
                         int *error) override;
    bool finished(TProcessHandle handle, int *exitCode, int *error) override;
    void close(TProcessHandle handle) override;
    QList<ProcessEntry> processes() const override;

    // Name and state from the text of /proc/<pid>/stat; false when it is not one.
    static bool parseStat(const QByteArray &stat, QString *name, char *state);

private:
    void reapDetached();

    QString m_procRoot;
    QHash<TProcessHandle, int> m_exitCodes; // children already reaped, still open
    QSet<TProcessHandle> m_detached;        // closed while running: reaped later
};

} // namespace qv
