#pragma once

#include "processcontrol.h"

#include <QHash>

namespace qv {

// Processes for tests: records what was started and plays scripted children.
// Installs itself while it lives.
class FakeProcessControl : public ProcessControl {
public:
    struct Started {
        QString program;
        QStringList arguments;
        QString workDir;
    };
    struct Child {
        int exitCode = 0;
        int runningPolls = 0; // "still running" answers before it ends; -1: never ends
    };

    FakeProcessControl();
    ~FakeProcessControl() override;

    int startError = 0;           // errno that start() reports; 0: it succeeds
    QList<Child> children;        // played by the started processes in order
    QList<Started> started;       // what was started
    QList<TProcessHandle> closed; // handles closed
    QList<ProcessEntry> running;  // the process list

    TProcessHandle start(const QString &program, const QStringList &arguments, const QString &workDir,
                         int *error) override;
    bool finished(TProcessHandle handle, int *exitCode, int *error) override;
    void close(TProcessHandle handle) override;
    QList<ProcessEntry> processes() const override { return running; }

private:
    ProcessControl *m_previous = nullptr;
    QHash<TProcessHandle, Child> m_live;
    TProcessHandle m_next = 1000;
};

} // namespace qv
