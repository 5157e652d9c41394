#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMonTask;

// Reads what the watchdog needs from a backup task file (".buj") and decides
// whether the task can be used for direct backups.
class TaskReader {
public:
    enum CheckResult { Usable = 0, Unsuitable = 1, NotFound = 2, Unreadable = 3 };

    struct SourceDir {
        QString source; // an existing source directory of the task
        int index = 0;  // its "Dir" section number
    };

    // Suite-wide defaults: drive-name pattern and types not to compress.
    TaskReader(const QString &driveId, const QString &noCompress);

    void SetLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    // 0 usable, 1 unsuitable, 2 file not found, 3 file cannot be read; `dirs` (when given)
    // receives the task's existing source directories, `missing` the listed ones that do not exist.
    int CheckTask(const QString &taskFile, QList<SourceDir> *dirs = nullptr,
                  QStringList *missing = nullptr) const;
    // Fills the entry from its task; 2 (and mtInvalid) when the task cannot be used.
    int ReadTaskSettings(TMonTask &entry) const;
    static QString TaskConditionsText(const QString &taskFile);
    static QString InvalidSettingsText(const QString &taskFile);

    QString DriveId() const { return m_driveId; }
    QString NoCompress() const { return m_noCompress; }

private:
    void log(const QString &line) const;

    QString m_driveId;
    QString m_noCompress;
    std::function<void(const QString &)> m_log;
};
