#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
struct MailTestOutcome;
class IMailTester;

// "Mail delivery status": the result of a test mail with its icon, the SMTP communication
// log (show it in the text viewer, delete it) and, after a refused server certificate,
// "Trust this certificate…". Controls: imgIcon, lbText, gbLog, btnShowLog, btnDeleteLog,
// btnTrust, btnOk.
class MailDeliveryStatusDialog : public QDialog {
    Q_OBJECT
public:
    enum IconKind { NoIcon, ErrorIcon, InformationIcon };

    struct Options {
        QString text;
        IconKind icon = NoIcon;
        QString logFile;  // the log buttons work only while this file exists
        QString suiteIni; // the suite's settings file with the viewer's printer settings (optional)
        // With `trust` set the trust button is shown; it asks first (default No) and then
        // calls `trust`, which returns false with a user-visible *error when it fails.
        std::function<bool(QString *error)> trust;
        QString host; // host:port and fingerprint, for the question
        QString fingerprint;
    };

    explicit MailDeliveryStatusDialog(QWidget *parent = nullptr);

    void setUp(const Options &options);
    static void Show(QWidget *parent, const Options &options);
    // The options that show a test mail's outcome; `tester` records a trusted certificate.
    static Options optionsFor(const MailTestOutcome &outcome, IMailTester *tester,
                              const QString &suiteIni = QString());

    // The width the text wants: 110 % of its widest line plus `chrome` (icon, margins),
    // at most `screenWidth`.
    static int widthFor(const QString &text, const QFontMetrics &metrics, int chrome, int screenWidth);

private:
    void updateLogButtons();
    void showLog();
    void deleteLog();
    void trustCertificate();

    Options m_options;
    QLabel *m_icon;
    QLabel *m_text;
    QGroupBox *m_log;
    QPushButton *m_showLog;
    QPushButton *m_deleteLog;
    QPushButton *m_trust;
};
