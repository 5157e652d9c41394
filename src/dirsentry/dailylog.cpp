/*
 * Keeps one log file per day in a folder; Open must come before Write, and any failure records the
 * error text and leaves the file closed, so Write returns false until the next Open.
 */
#include "dailylog.h"

#include <QDir>

QString DailyLog::FileName(const QString &folder, const QDate &day)
{
    return QDir(folder).filePath(QStringLiteral("Dirsentry ") + day.toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral(".log"));
}

bool DailyLog::Open(const QDate &day)
{
    Close();
    m_file.setFileName(FileName(m_folder, day));
    const bool fresh = !m_file.exists();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = m_file.errorString();
        return false;
    }
    // Only a newly created file gets the byte-order mark, so reopening the same day's file appends
    // without a second one.
    if (fresh && m_file.write("\xEF\xBB\xBF", 3) != 3) {
        m_error = m_file.errorString();
        m_file.close();
        return false;
    }
    m_file.flush();
    return true;
}

bool DailyLog::Write(const QString &line)
{
    if (!m_file.isOpen())
        return false;
    QString text = line;
    // Lines that carry an error part hold their own CR LF already; keep them as CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Example: "a\r\nb" collapses to "a\nb", then becomes "a\r\nb\r\n", so no CR is ever doubled.
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        m_error = m_file.errorString();
        m_file.close();
        return false;
    }
    return true;
}

void DailyLog::Close()
{
    if (m_file.isOpen())
        m_file.close();
}
