/*
 * Sends a real test mail through the one TmMailer the object owns and reports the result as a
 * MailTestOutcome. During test, a progress window shows the bytes sent; the signal connections
 * exist only for the length of the call. trustCertificate records a refused certificate in the
 * trust file named by the mailer's TLS settings.
 */
#include "mailsendtester.h"

#include "dialogs/progresswindow.h"
#include "foundation/translate.h"
#include "mail/mailtest.h"
#include "mail/smtptrust.h"

TMailSendTester::TMailSendTester()
{
    m_mailer.SetContentType(ctUtf8);
}

MailTestOutcome TMailSendTester::test(const TMailData &data, QWidget *parent)
{
    qv::ProgressWindow progress(parent);
    progress.setObjectName(QStringLiteral("MailTestProgress"));
    progress.start(_("Checking mail settings"), _("Sending mail"));
    // A range of 0 to 0 shows a busy indicator until beginSend reports the size of the mail.
    progress.setRange(0, 0);
    qint64 total = 0;
    // The lambdas capture total and progress by reference, so they are disconnected once
    // RunMailTest returns, before both go out of scope.
    const auto begin = QObject::connect(&m_mailer, &TmMailer::beginSend, &progress, [&](qint64 size) {
        total = size;
        progress.setRange(0, 1000);
        progress.setProgress(0);
    });
    const auto sending = QObject::connect(&m_mailer, &TmMailer::sending, &progress, [&](qint64 done) {
        // Progress in thousandths, capped at 1000: 2500 of 10000 bytes gives 250. A total of 0 is
        // skipped, which also avoids a division by zero.
        if (total > 0)
            progress.setProgress(int(qMin<qint64>(1000, done * 1000 / total)));
    });
    const auto cancel = QObject::connect(&progress, &qv::ProgressWindow::cancelRequested, &m_mailer,
                                         [this] { m_mailer.Cancel(); });

    const QString logFile = m_logFile.isEmpty() ? MailTestLogFile() : m_logFile;
    const TMailTestResult result = RunMailTest(m_mailer, data, logFile);
    QObject::disconnect(begin);
    QObject::disconnect(sending);
    QObject::disconnect(cancel);
    // Read before finish, which closes the progress window.
    const bool cancelled = progress.cancelled();
    progress.finish();

    MailTestOutcome outcome;
    // Delivery wins over a cancel that came too late to stop the mail.
    outcome.result = result.Delivered ? MailTestOutcome::Delivered
                     : cancelled      ? MailTestOutcome::Cancelled
                                      : MailTestOutcome::Failed;
    outcome.text = result.Text;
    outcome.logFile = logFile;
    if (!result.Certificate.IsEmpty()) {
        outcome.certificateError = true;
        outcome.host = result.Certificate.Host;
        outcome.port = result.Certificate.Port;
        outcome.fingerprint = result.Certificate.Sha256;
    }
    return outcome;
}

bool TMailSendTester::trustCertificate(const MailTestOutcome &outcome, QString *error)
{
    const QString store = m_mailer.Tls().TrustIni;
    // Without a trust file nothing is written, and the user gets a message instead.
    if (store.isEmpty()) {
        if (error)
            *error = _("The suite's settings folder is unknown.");
        return false;
    }
    return SmtpTrust::Add(store, outcome.host, outcome.port, outcome.fingerprint, error);
}
