#pragma once

#include <QDate>
#include <QFile>
#include <QString>

// The day's log file "Dirsentry YYYY-MM-DD.log": UTF-8 with byte-order mark,
// lines ended by CR LF, opened for appending at a backup pass.
class DailyLog {
public:
    explicit DailyLog(const QString &folder = QString()) : m_folder(folder) {}

    void SetFolder(const QString &folder) { m_folder = folder; }
    QString Folder() const { return m_folder; }
    static QString FileName(const QString &folder, const QDate &day);

    // Opens (or creates with only the byte-order mark) the file of `day`; false leaves
    // logging to the file off for this pass.
    bool Open(const QDate &day);
    bool IsOpen() const { return m_file.isOpen(); }
    // Writes one line; a write error closes the file so that later lines go only to the view.
    bool Write(const QString &line);
    void Close();
    QString LastError() const { return m_error; }

private:
    QString m_folder;
    QFile m_file;
    QString m_error;
};
