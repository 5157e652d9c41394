#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// The changes to the pending lists since Dirsentry.ini was last written, kept in a small
// file beside it so that a crash loses none of them. Lines are UTF-8:
//   "=<id>\t<task file>\t<monitored directory>"  names an entry for the lines below
//   "+<id>\t<file>"                               the file was queued
//   "-<id>\t<file>"                               the file left the queue (copied or gone)
// An entry is named by its task file and directory, so editing the list does not confuse
// the lines. Lines are collected and written with one fdatasync a moment after the first
// unwritten one; after the settings file was saved the journal is emptied.
class QueueJournal : public QObject {
    Q_OBJECT
public:
    struct Record {
        char op = 0; // '+' or '-'
        QString task;
        QString dir;
        QString file;
    };

    explicit QueueJournal(QObject *parent = nullptr);
    ~QueueJournal() override; // writes what is still collected

    // "…/Dirsentry.ini" -> "…/Dirsentry.queue".
    static QString PathFor(const QString &iniName);
    // The records of a journal in order; damaged or cut lines are skipped and counted.
    static QList<Record> Read(const QString &path, int *skipped = nullptr);

    void SetPath(const QString &path);
    QString Path() const { return m_path; }
    // Milliseconds between the first unwritten line and the write (default 1000).
    void SetDelay(int ms) { m_timer.setInterval(ms); }

    void Added(const QString &task, const QString &dir, const QString &file) { append('+', task, dir, file); }
    void Removed(const QString &task, const QString &dir, const QString &file)
    {
        append('-', task, dir, file);
    }
    // Writes the collected lines and waits until they are on the disk; false on an error.
    bool Flush();
    // The settings file now holds every change: drop the collected lines and empty the file.
    bool Reset();
    bool HasUnwritten() const { return !m_buffer.isEmpty(); }

private:
    void append(char op, const QString &task, const QString &dir, const QString &file);
    bool openFile();
    void closeFile();

    QString m_path;
    QByteArray m_buffer;
    QHash<QString, int> m_ids; // "task\tdir" -> id written in this file
    int m_nextId = 1;
    int m_lastId = 0; // id of m_lastTask and m_lastDir; 0: none
    QString m_lastTask;
    QString m_lastDir;
    int m_fd = -1;
    QTimer m_timer;
};
