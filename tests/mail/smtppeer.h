#pragma once

// The mailer's test peers: a real aiosmtpd server (tests/peers/smtpserver.py) and a scripted
// one (tests/peers/smtpscript.py), each started on a free port for one test.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmtpPeer {
public:
    // `script` is "smtpserver.py" or "smtpscript.py"; the output folder is added to `args`.
    SmtpPeer(const QString &script, QStringList args)
    {
        args << QStringLiteral("--outdir") << m_dir.path();
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // The Debian aiosmtpd is installed for the system interpreter only.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(QV_SOURCE_DIR "/tests/peers/") + script} + args);
        QByteArray out;
        while (m_process.waitForReadyRead(20000)) {
            out += m_process.readAllStandardOutput();
            if (out.contains('\n'))
                break;
        }
        if (out.startsWith("PORT "))
            m_port = out.mid(5).trimmed().toInt();
        else
            m_error = QString::fromUtf8(out + m_process.readAllStandardError());
    }
    ~SmtpPeer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int Port() const { return m_port; }
    QString Error() const { return m_error; }
    QString Dir() const { return m_dir.path(); }
    // What the server took as message n (1, 2, ...); empty when there is none.
    QJsonObject Message(int n = 1) const
    {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QByteArray Raw(int n = 1) const { return read(QString::number(n) + QStringLiteral(".eml")); }
    QByteArray Commands() const { return read(QStringLiteral("commands.txt")); }

private:
    QByteArray read(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
