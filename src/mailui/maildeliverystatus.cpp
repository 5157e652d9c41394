/*
 * Shows the outcome of a test mail in a modal dialog. The constructor builds the empty controls
 * once, setUp fills them from an Options value and sizes the window to the text, and Show runs
 * constructor, setUp and exec in that order. optionsFor turns a MailTestOutcome into Options and
 * attaches a trust callback only after a refused certificate when a tester is at hand. The log
 * buttons depend on m_options.logFile, and each log action checks the file again before and after
 * it runs, because the file can be removed or replaced while the dialog is open.
 */
#include "maildeliverystatus.h"

#include "dialogs/helpkeys.h"
#include "dialogs/showtextdialog.h"
#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/viewer/printersettingsfile.h"
#include "mailtester.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

MailDeliveryStatusDialog::MailDeliveryStatusDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailDeliveryStatusDialog"));
    setWindowTitle(_("Mail delivery status"));
    qv::HelpKeys::install(this, QStringLiteral("qv-options.html#mail"));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("imgIcon"));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lbText"));
    // Plain text, so server replies containing "<" or "&" are shown as they are and not read as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Selectable, so an error message can be copied out of the dialog.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_log = new QGroupBox(_("SMTP communication log"), this);
    m_log->setObjectName(QStringLiteral("gbLog"));
    m_showLog = new QPushButton(_("Show"), m_log);
    m_showLog->setObjectName(QStringLiteral("btnShowLog"));
    m_deleteLog = new QPushButton(_("Delete"), m_log);
    m_deleteLog->setObjectName(QStringLiteral("btnDeleteLog"));
    auto *logRow = new QHBoxLayout(m_log);
    logRow->addWidget(m_showLog);
    logRow->addWidget(m_deleteLog);
    logRow->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    // Not auto-default, so Enter goes to OK even when this button has the focus, and never starts
    // the trust question by accident.
    m_trust = buttons->addButton(_("Trust this certificate…"), QDialogButtonBox::ActionRole);
    m_trust->setObjectName(QStringLiteral("btnTrust"));
    m_trust->setAutoDefault(false);
    auto *ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_log);
    layout->addWidget(buttons);

    // Only the accept role is connected; there is no reject button, and Escape closes through
    // QDialog's own reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_showLog, &QPushButton::clicked, this, &MailDeliveryStatusDialog::showLog);
    connect(m_deleteLog, &QPushButton::clicked, this, &MailDeliveryStatusDialog::deleteLog);
    connect(m_trust, &QPushButton::clicked, this, &MailDeliveryStatusDialog::trustCertificate);
}

int MailDeliveryStatusDialog::widthFor(const QString &text, const QFontMetrics &metrics, int chrome,
                                       int screenWidth)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The extra tenth of the widest line is slack, so that the widest line still fits without
    // being wrapped.
    const int wanted = widest + widest / 10 + chrome;
    return screenWidth > 0 ? std::min(wanted, screenWidth) : wanted;
}

void MailDeliveryStatusDialog::setUp(const Options &options)
{
    m_options = options;
    m_text->setText(options.text);

    // SP_CustomBase serves as the "no icon" marker; NoIcon and any other value leave the icon
    // label cleared and hidden.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    if (options.icon == ErrorIcon)
        icon = QStyle::SP_MessageBoxCritical;
    else if (options.icon == InformationIcon)
        icon = QStyle::SP_MessageBoxInformation;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    if (icon != QStyle::SP_CustomBase)
        m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(iconSize, iconSize));
    else
        m_icon->clear();
    m_icon->setVisible(icon != QStyle::SP_CustomBase);

    // Visible and enabled only with a callback; calling setUp again also re-enables a button that
    // an earlier success disabled.
    m_trust->setVisible(bool(options.trust));
    m_trust->setEnabled(bool(options.trust));
    updateLogButtons();

    // As wide as the text needs, so that its lines are not wrapped, but never wider than
    // the screen (where the text then wraps).
    const QMargins margins = layout()->contentsMargins();
    // The chrome is the horizontal room the text label does not get: the layout margins and, with
    // an icon, its width plus twice the layout spacing.
    int chrome = margins.left() + margins.right();
    // isVisibleTo rather than isVisible, because the dialog is not shown yet during setUp and
    // isVisible would be false.
    if (m_icon->isVisibleTo(this))
        chrome += iconSize + layout()->spacing() * 2;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen the width is 0, which widthFor and the line below treat as "no limit".
    const int screenWidth = screen ? screen->availableGeometry().width() : 0;
    // The wider of what the text wants and the layout's minimum (itself capped at the screen), so
    // buttons and the log group fit even for a one-word message. Example: text wants 300, minimum
    // hint 380: the dialog gets 380.
    const int width = std::max(widthFor(options.text, m_text->fontMetrics(), chrome, screenWidth),
                               std::min(minimumSizeHint().width(), screenWidth > 0 ? screenWidth : INT_MAX));
    setMinimumWidth(0);
    // With word wrap the label's height depends on its width, so the height is asked for the
    // chosen width and the wrapped text gets all the lines it needs.
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
}

void MailDeliveryStatusDialog::Show(QWidget *parent, const Options &options)
{
    // On the stack: exec is modal and the dialog is destroyed when Show returns.
    MailDeliveryStatusDialog dialog(parent);
    dialog.setUp(options);
    dialog.exec();
}

MailDeliveryStatusDialog::Options MailDeliveryStatusDialog::optionsFor(const MailTestOutcome &outcome,
                                                                       IMailTester *tester,
                                                                       const QString &suiteIni)
{
    Options o;
    o.text = outcome.text;
    // Every result but Delivered, Cancelled included, gets the error icon.
    o.icon = outcome.result == MailTestOutcome::Delivered ? InformationIcon : ErrorIcon;
    o.logFile = outcome.logFile;
    o.suiteIni = suiteIni;
    // The lambda holds the tester pointer and its own copy of the outcome, so the tester has to
    // outlive the Options and any dialog using them.
    if (outcome.certificateError && tester) {
        // Shown as host and port, for example "smtp.example.com:465".
        o.host = outcome.host + QLatin1Char(':') + QString::number(outcome.port);
        o.fingerprint = outcome.fingerprint;
        o.trust = [tester, outcome](QString *error) { return tester->trustCertificate(outcome, error); };
    }
    return o;
}

void MailDeliveryStatusDialog::updateLogButtons()
{
    // An empty path counts as "no log"; isFile is false for a missing file and for a folder.
    const bool exists = !m_options.logFile.isEmpty() && QFileInfo(m_options.logFile).isFile();
    m_showLog->setEnabled(exists);
    m_deleteLog->setEnabled(exists);
    m_log->setToolTip(m_options.logFile);
}

void MailDeliveryStatusDialog::showLog()
{
    // Checked again here because the file may have been deleted or moved since the buttons were
    // last updated.
    updateLogButtons();
    if (!m_showLog->isEnabled())
        return;
    // The viewer prints with the suite's printer settings, as it does for the backup logs.
    qv::TPrinterSettings printer;
    // Without a suite settings file the viewer gets default-constructed printer settings.
    if (!m_options.suiteIni.isEmpty())
        printer = qv::PrinterSettingsFile::read(TUnicodeIniFile::CreateForRead(m_options.suiteIni));
    TShowTextDialog viewer(this);
    viewer.Execute(_("SMTP communication log"), m_options.logFile, QString(), QString(), QString(), QString(),
                   QString(), QString(), QString(_("Log files|*.%1|all|*.*")).arg(QStringLiteral("log")),
                   QPoint(-1, -1), 0, stModal,
                   TShowTextDialog::sbOpen | TShowTextDialog::sbPrint | TShowTextDialog::sbSearch |
                       TShowTextDialog::sbFont | TShowTextDialog::sbCodePage,
                   printer);
    // The viewer runs modally and the file may change meanwhile, so the buttons are brought up to
    // date afterwards.
    updateLogButtons();
}

void MailDeliveryStatusDialog::deleteLog()
{
    updateLogButtons();
    if (!m_deleteLog->isEnabled())
        return;
    const QString question = QString(_("Delete log file \"%1\"?")).arg(m_options.logFile);
    if (qv::Dialogs()->message(qv::DialogLayer::Confirmation, windowTitle(), question, qv::DialogLayer::YesNo,
                               qv::DialogLayer::ResultYes) != qv::DialogLayer::ResultYes)
        return;
    QFile file(m_options.logFile);
    // On failure the reason from QFile is shown; the buttons are refreshed either way.
    if (!file.remove())
        qv::Dialogs()->message(qv::DialogLayer::Error, windowTitle(),
                               QString(_("The log file \"%1\" could not be deleted: %2"))
                                   .arg(m_options.logFile, file.errorString()),
                               qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
    updateLogButtons();
}

void MailDeliveryStatusDialog::trustCertificate()
{
    if (!m_options.trust)
        return;
    const QString question =
        QString(
            _("Trust the certificate of %1 from now on?\n\nSHA-256 fingerprint: %2\n\nOnly do this when you "
              "know that the server presents this certificate; it stays trusted only as long as it "
              "presents exactly this one."))
            .arg(m_options.host, m_options.fingerprint);
    // The default answer is No here, unlike Delete, so a hasty Enter never trusts a certificate.
    if (qv::Dialogs()->message(qv::DialogLayer::Confirmation, windowTitle(), question, qv::DialogLayer::YesNo,
                               qv::DialogLayer::ResultNo) != qv::DialogLayer::ResultYes)
        return;
    QString error;
    // The callback fills in a message meant for the user, which is shown unchanged.
    if (!m_options.trust(&error)) {
        qv::Dialogs()->message(qv::DialogLayer::Error, windowTitle(), error, qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
        return;
    }
    // Disabled, though still visible, after a success, so the same certificate is not added a
    // second time.
    m_trust->setEnabled(false);
    qv::Dialogs()->message(
        qv::DialogLayer::Information, windowTitle(),
        QString(_("The certificate of %1 is trusted now. Send the test mail again.")).arg(m_options.host),
        qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
}
