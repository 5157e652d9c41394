#pragma once

#include "mail/maildata.h"

#include <QString>

class QWidget;

// What a test mail came to, as the mail settings dialog shows it.
struct MailTestOutcome {
    enum Result {
        Delivered, // shown with the information icon
        Failed,    // shown with the error icon
        Cancelled  // the user stopped it before anything was reported: nothing is shown
    };
    Result result = Failed;
    QString text;    // "Mail notifications were sent to: ..." or "Error during mail delivery ..."
    QString logFile; // the SMTP communication log written during the test (may be empty)

    // Set when the server's certificate was refused: what "Trust this certificate…" would
    // record (host, port and the SHA-256 fingerprint of the certificate presented).
    bool certificateError = false;
    QString host;
    int port = 0;
    QString fingerprint;
};

// Sends the test mail of the mail settings dialog. The dialog has checked the settings and
// is disabled while test() runs; the tester shows its own progress window (a child of
// `parent`), may offer to cancel, and must not show the result: the dialog does that.
class IMailTester {
public:
    virtual ~IMailTester() = default;

    // `data` is what the dialog would return on OK; every recipient gets the test mail,
    // whatever its mark.
    virtual MailTestOutcome test(const TMailData &data, QWidget *parent) = 0;

    // Records the certificate of `outcome` as trusted for its host and port. False with
    // *error (a user-visible text) when that fails.
    virtual bool trustCertificate(const MailTestOutcome &outcome, QString *error) = 0;
};
