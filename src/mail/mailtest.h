#pragma once

#include "mail/maildata.h"
#include "mail/mailer.h"

#include <QDateTime>
#include <QString>

// The test mail that proves a set of mail settings, and the parts of it that a real
// notification shares (sender rule, headers, result text). Used by the mail settings dialog
// and by qvtool.

// The settings field a check refers to.
enum TMailField { mfNone, mfServer, mfUser, mfRecipients, mfReplyTo };

struct TMailCheck {
    TMailField Field = mfNone;
    QString Message; // empty: the settings may be used
    bool Ok() const { return Field == mfNone; }
};

// The checks a mail dialog makes before it accepts settings or sends a test mail.
TMailCheck CheckMailSettings(const TMailData &data);

// Sender: a sender text without "@" is the sender's name, the reply-to text then its address;
// otherwise the name is "Quorvane" and the sender text the address.
TMailAddress MailSenderFor(const TMailData &data);

// Server, port, user, password, secure mode, HELO name "Quorvane", sender, the extra headers
// User-Agent, Sender and Reply-To, and the given recipients; no attachments, an empty body.
void PrepareMailer(TmMailer &mailer, const TMailData &data, const QStringList &recipients);

// "Quorvane: Mail delivery test on <date time>"
QString MailTestSubject(const QDateTime &now);
// "This is a test mail from <program> (Version x.y.z)"
QString MailTestBody();

// The protocol log of test mails: the engine's log folder + "QvSmtp.log".
QString MailTestLogFile();

// "Error during mail delivery (SMTP: host:port)" with one " - " line per error, or
// "Mail notifications were sent to:" and the addresses.
QString MailResultText(bool delivered, const QString &host, int port, const QStringList &recipients,
                       const TSendErrors &errors);

struct TMailTestResult {
    bool Delivered = false;
    QString Text;
    TCertificateProblem Certificate; // set when a server certificate was refused
};

// Sends the test mail of `data` to every listed recipient whatever its mark, logging the
// conversation to `logFile` (empty: MailTestLogFile()). The settings must pass
// CheckMailSettings. Blocks in a local event loop; `mailer`'s signals report progress and its
// Cancel() ends the send.
TMailTestResult RunMailTest(TmMailer &mailer, const TMailData &data, const QString &logFile = QString());
