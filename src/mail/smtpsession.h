#pragma once

#include "mailer.h"
#include "mimemessage.h"
#include "smtplog.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QTimer>

#include <functional>

class QTcpSocket;
class QSslSocket;

// One delivery of a TmMailer's message: connection, TLS, EHLO, AUTH, envelope and data,
// written as plain sequential steps that each wait in a local event loop.
class SmtpSession : public QObject {
    Q_OBJECT
public:
    explicit SmtpSession(TmMailer *mailer);
    ~SmtpSession() override;

    // Records every failure in the mailer's error list.
    void Run();
    // The message content of `mailer`'s settings.
    static MimeContent ContentOf(const TmMailer &mailer);
    void Cancel();

private:
    struct Reply {
        int Code = 0;
        QList<QByteArray> Lines; // texts after "ddd-" / "ddd "
        QString Text() const;    // "ddd text text" for messages
    };
    struct Capabilities {
        bool StartTls = false;
        bool EightBitMime = false;
        bool Size = false;
        QStringList Auth; // mechanisms in offered order, upper case
    };
    enum class Wait { Connect, Read, Write };

    bool checkAddresses(QStringList *rcpt);
    bool prepareTls();
    bool connectToServer();
    bool hello();
    bool startTls();
    bool authenticate();
    bool transaction(const QStringList &rcpt);
    bool sendData();
    void quit();

    bool waitFor(const std::function<bool()> &done, Wait kind, int timeoutMs = -1);
    bool readReply(Reply *reply);
    bool takeReply(Reply *reply);
    bool writeLine(const QByteArray &line, const QString &logText = QString());
    bool command(const QByteArray &line, Reply *reply, const QString &logText = QString());
    qint64 pending() const;
    bool encrypted() const;

    void fail(TSendErrorType type, const QString &message, bool log = true);
    QString peer() const;
    void onSslErrors(const QList<QSslError> &errors);
    void logTlsDetails();
    void wake();

    TmMailer *m_mailer;
    SmtpLog m_log;
    QTcpSocket *m_socket = nullptr;
    QSslSocket *m_ssl = nullptr;
    QEventLoop m_loop;
    QTimer m_timer;
    QByteArray m_in;
    Capabilities m_caps;
    MimeContent m_content;
    MimeMessage m_message;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_progress = false;
    bool m_badReply = false;
    bool m_beganSend = false;
    bool m_fatal = false; // the connection is unusable
    bool m_quiet = false; // failures are not recorded (the closing QUIT)
    bool m_handshaking = false;
    bool m_tcpConnected = false;
    QString m_socketError;
};
