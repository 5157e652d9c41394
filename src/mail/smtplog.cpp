/*
 * Writes the SMTP session log: Open prepares the folder and the file, and Line and Error each
 * append one timestamped line, flushing it at once so the log stays complete if the program stops.
 * Both writers do nothing until Open has succeeded.
 */
#include "smtplog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

bool SmtpLog::Open(const QString &fileName)
{
    const QString dir = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        m_problem = dir;
        return false;
    }
    m_file.setFileName(fileName);
    // The log names servers, users and addresses: owner-only from the first byte on.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) {
        m_problem = m_file.errorString();
        return false;
    }
    // The permissions given to open apply only when the file is created, so this also narrows an
    // existing file.
    m_file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void SmtpLog::Line(const char *kind, const QString &text)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")).toUtf8() + kind + ' ' +
        text.toUtf8() + '\n';
    m_file.write(line);
    m_file.flush();
}

void SmtpLog::Error(const QString &text)
{
    if (!m_file.isOpen())
        return;
    m_file.write("Error " +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")).toUtf8() +
                 text.toUtf8() + '\n');
    m_file.flush();
}
