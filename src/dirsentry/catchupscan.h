#pragma once

#include "tasks/monfilter.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Finds the files of a monitored folder whose backup copy is missing or no longer
// matches them, so that changes made while nobody watched are backed up too.
struct CatchUpJob {
    int id = 0;       // entry number
    QString dir;      // monitored folder
    QString destRoot; // destination, volume resolved
    QString drv;      // drive-name pattern; empty for the full original structure
    int compress = 0; // 0 none, 1 gz, 2 zip
    QString noComp;   // comma text of types kept uncompressed
    TMonFilter filter;
};

namespace CatchUpScan {
// Names relative to the folder of every selected file whose copy is missing or
// differs in size or modification time (more than 2 s); stops early on `abort`.
QStringList Run(const CatchUpJob &job, const std::atomic<bool> &abort);
} // namespace CatchUpScan

// Runs the scans of some entries one after the other, away from the window.
class CatchUpScanner : public QThread {
    Q_OBJECT
public:
    explicit CatchUpScanner(QList<CatchUpJob> jobs, QObject *parent = nullptr);
    ~CatchUpScanner() override;

    void Abort() { m_abort = true; }

Q_SIGNALS:
    // One entry is done (not sent for a scan cut short by Abort).
    void Scanned(int id, const QStringList &files);

protected:
    void run() override;

private:
    QList<CatchUpJob> m_jobs;
    std::atomic<bool> m_abort{false};
};
