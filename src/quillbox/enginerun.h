#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the backup engine with a task file. The engine is started from an argument
// list (no shell between), in the task folder, and writes to our own stdout and stderr.
//
//     EngineRun run;
//     connect(&run, &EngineRun::runningChanged, window, &MainForm::setActionsEnabled);
//     const int code = run.Run(qvPath, taskFile, {"/hide", "/force"}, jobDir);
//     if (code != 0) ShowError(run.Message());
class EngineRun : public QObject {
    Q_OBJECT
public:
    // Results besides the engine's own exit codes.
    static constexpr int kNotStartable = 7; // missing or not executable
    static constexpr int kNoExitCode = 8;   // ended by a signal

    explicit EngineRun(QObject *parent = nullptr);
    ~EngineRun() override;

    // Starts `program` with the task file, then `arguments` (each one argument, e.g.
    // "/prompt:wait"), in `workFolder` (empty: the task file's folder), and waits for its end
    // while the event loop keeps running. The result is 0, the low byte of the engine's exit
    // code, kNotStartable or kNoExitCode; Message() then says what went wrong. The window stays
    // responsive meanwhile, so it disables its actions on runningChanged(true).
    int Run(const QString &program, const QString &taskFile, const QStringList &arguments,
            const QString &workFolder = QString());

    // The same without waiting: Finished() follows (also when the start failed).
    void Start(const QString &program, const QString &taskFile, const QStringList &arguments,
               const QString &workFolder = QString());

    bool IsRunning() const { return m_running; }
    int Result() const { return m_result; }
    // "Error reported by Quorvane: Task not found!", ...; empty after success.
    QString Message() const { return m_message; }

    // The message and result for an ended process (exit code, or the signal that killed it).
    static QString ExitMessage(int exitCode, bool crashed, int *result);
    // "SIGKILL (Killed)".
    static QString SignalText(int signal);

Q_SIGNALS:
    // True when the engine starts, false when it has ended: windows disable their actions meanwhile.
    void runningChanged(bool running);
    void finished(int result, const QString &message);

private:
    void finish(int result, const QString &message);

    QProcess *m_process = nullptr;
    bool m_running = false;
    int m_result = 0;
    QString m_message;
};
