#pragma once

#include "mail/mailer.h"
#include "mailtester.h"

// The test mail of the mail settings dialog, sent for real: a progress window ("Checking mail
// settings") counts the bytes and offers Cancel; the conversation is logged to the engine's
// log folder (QvSmtp.log); a refused certificate can be trusted in the suite's settings file.
class TMailSendTester : public IMailTester {
public:
    TMailSendTester();

    MailTestOutcome test(const TMailData &data, QWidget *parent) override;
    bool trustCertificate(const MailTestOutcome &outcome, QString *error) override;

    // The mailer used for every test (its TLS files, timeouts and log can be changed).
    TmMailer &Mailer() { return m_mailer; }
    // Empty: the engine's log folder + "QvSmtp.log".
    void SetLogFile(const QString &file) { m_logFile = file; }

private:
    TmMailer m_mailer;
    QString m_logFile;
};
