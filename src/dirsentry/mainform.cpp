/*
 * Builds and runs the main window of a tool that watches directories named in backup task files
 * and backs up changed files. All of its work goes through a monitor object that owns the entry
 * list, the configuration and the timing. The constructor lays out the widgets, restores geometry
 * and options from the monitor's configuration, and connects monitor signals (log lines, ticks,
 * list and state changes, saving) and tray requests to handlers here. User actions either edit
 * entries and configuration directly or ask the monitor to start, stop or back up now, then
 * refresh the list, the entry details and the controls that depend on whether monitoring runs. The
 * m_updating flag marks changes the code makes to widgets, so that change handlers do not write
 * them back, and m_goStandby decides in closeEvent whether closing hides to the tray or quits.
 */
#include "mainform.h"

#include "changedfileslist.h"
#include "countdowndial.h"
#include "dirsentryhelp.h"
#include "dirsentryicons.h"
#include "dirsentrytray.h"
#include "foundation/findengineprogram.h"
#include "foundation/dialoglayer.h"
#include "foundation/engineexittext.h"
#include "foundation/environment.h"
#include "foundation/help.h"
#include "foundation/standardfolders.h"
#include "foundation/syserrortext.h"
#include "foundation/system/processes.h"
#include "foundation/translate.h"
#include "foundation/versiontexts.h"
#include "intervalsetting.h"
#include "logviewer.h"
#include "selectlistitemdialog.h"
#include "showfilterdialog.h"
#include "showhint.h"
#include "showinfodialog.h"
#include "startonlogon.h"
#include "startscreen.h"
#include "statustexts.h"

#include "dialogs/dialogplacement.h"
#include "dialogs/helpkeys.h"
#include "dialogs/itempickerdialog.h"
#include "dialogs/messagedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Countdown dial colour while files are waiting for the next backup, as set in onTick.
const QColor kCrimson(220, 20, 60);
// Countdown dial colour while nothing is pending.
const QColor kGreen(0x00, 0x80, 0x00);

// Draws each entry with its state image in front of the text.
class EntryDelegate : public QStyledItemDelegate {
public:
    // Keeps the monitor pointer, which it does not own, to look up each row's entry at paint time;
    // the list widget passed as parent deletes the delegate.
    EntryDelegate(DirsentryMonitor *monitor, QObject *parent) : QStyledItemDelegate(parent), m_monitor(monitor) {}

    // Rows map to monitor entries counting from one, so row 0 asks for entry 1. A row with no
    // entry, or with an entry that is neither watching, backing up nor invalid, gets no image but
    // still has its text indented, so all rows stay aligned.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The image is a square 4 pixels smaller than the row, e.g. a 22-pixel row gives an
        // 18-pixel image drawn 2 pixels in from the top-left corner.
        const int size = opt.rect.height() - 4;
        const TMonTask *e = m_monitor->Entry(index.row() + 1);
        QPixmap image;
        if (e) {
            // The run state is checked first, so a watching or backing-up entry shows that image
            // even if its monitor status is invalid.
            const TRunStatus rs = e->RunStatus();
            if (rs == rsWatch)
                image = DirsentryIcons::ListPixmap(DirsentryIcons::ImgWatch, size);
            else if (rs == rsBackup)
                image = DirsentryIcons::ListPixmap(DirsentryIcons::ImgBackup, size);
            else if (e->MonStatus == mtInvalid)
                image = DirsentryIcons::ListPixmap(DirsentryIcons::ImgInvalid, size);
        }
        // The state image stands in front of the text, in a column of its own.
        const QRect imageRect(opt.rect.left() + 2, opt.rect.top() + 2, size, size);
        // The text starts after the 2-pixel margin, the image and a 4-pixel gap, which totals size
        // + 6, e.g. 24 pixels in for an 18-pixel image.
        opt.rect.setLeft(opt.rect.left() + size + 6);
        // The base paint below works within the shortened rect, so the full row, including the
        // image column, is filled here first to keep the selection bar unbroken.
        if (opt.state & QStyle::State_Selected)
            painter->fillRect(option.rect, opt.palette.highlight());
        if (!image.isNull())
            painter->drawPixmap(imageRect, image);
        QStyledItemDelegate::paint(painter, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // At least 22 pixels high, so the image (row height minus 4) stays at least 18 pixels.
        s.setHeight(qMax(s.height(), 22));
        return s;
    }

private:
    // Not owned; the monitor has to outlive the list widget that holds this delegate.
    DirsentryMonitor *m_monitor;
};

// Creates a button without a parent; it gets one when buildUi's layouts are placed on the window.
QPushButton *button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The system's text for an errno value, or the code itself when the system has none.
QString systemErrorText(int code)
{
    const QString text = qv::SysErrorMessage(code);
    return text.isEmpty() ? qv::SysErrorTextEx(code) : text;
}

// Labels made here can be selected with the mouse, so shown paths and status texts can be copied.
QLabel *label(const char *name)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// The order matters: buildUi must create every widget before the configuration is applied to them
// and before the connections and updateMonitoringControls use them. The tray is built in the
// initializer list because updateMonitoringControls, called at the end, updates it.
TMainForm::TMainForm(DirsentryMonitor *monitor, const DirsentryStartup &startup, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_startup(startup), m_tray(new DirsentryTray(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(startup.caption);
    setWindowIcon(DirsentryIcons::TrayIcon(tbsWait));
    buildUi();
    qv::HelpKeys::install(this, DirsentryHelp::MainWindow());
    // Must exist before the Ticked connection below, because onTick and sbViewFilesClick use it.
    m_changedFiles = ChangedFilesList::Create(this);
    // Default size, used as the width when none was saved, as the minimum restored height and by
    // pmiDefaultSizeClick.
    m_dWidth = 720;
    m_dHeight = 640;
    const DirsentryConfig &cfg = m_monitor->Config();
    // The whole window stays on a screen, also when the texts need more room than was saved.
    qv::DialogPlacement::restore(this, QPoint(cfg.left, cfg.top),
                                 QSize(cfg.width > 0 ? cfg.width : m_dWidth, qMax(cfg.height, m_dHeight)));
    // The hide startup flag also ticks the background option, whatever was saved, so that closing
    // hides to the tray.
    cbSysTray->setChecked(cfg.sysTray || startup.hide);
    cbWriteLog->setChecked(cfg.writeLog);
    // Sets the checkbox, unit and value from the saved seconds under m_updating, so the spin box
    // handler does not write intermediate values back.
    applyInterval(cfg.interval);
    // Reflects whether a logon start entry exists now, not what the configuration says.
    pmiStartup->setChecked(StartOnLogon::Exists());
    if (pmiStartup->isChecked())
        StartOnLogon::Write(startup.progVersName); // follows a moved program
    // Called once directly so the quit button text matches the restored checkbox; clicked fires
    // only on user clicks, not on setChecked.
    cbSysTrayClick();

    connect(m_monitor, &DirsentryMonitor::LogLine, this, &TMainForm::addLogLine);
    connect(m_monitor, &DirsentryMonitor::Ticked, this, &TMainForm::onTick);
    connect(m_monitor, &DirsentryMonitor::TaskBarStatusChanged, this, &TMainForm::onStatusChanged);
    // A monitor list change only repaints the rows, which redraws the state images; item texts and
    // check states are rebuilt by RefreshList.
    connect(m_monitor, &DirsentryMonitor::ListChanged, lbDirs->viewport(), qOverload<>(&QWidget::update));
    connect(m_monitor, &DirsentryMonitor::MonitoringChanged, this, &TMainForm::updateMonitoringControls);
    // Copies the window geometry and the current widget options into the configuration just before
    // the monitor writes it. The saved values then match what the window shows, even for options
    // changed without a handler running.
    connect(m_monitor, &DirsentryMonitor::AboutToSave, this, [this] {
        DirsentryConfig &c = m_monitor->Config();
        c.top = y();
        c.left = x();
        c.width = width();
        c.height = height();
        c.sysTray = cbSysTray->isChecked();
        c.writeLog = cbWriteLog->isChecked();
        c.interval = IntervalSeconds();
    });
    connect(m_monitor, &DirsentryMonitor::SaveFailed, this,
            [this](const QString &message) { qv::MessageDialog::error(this, messagePos(), message); });
    // The hint window is created on first use and reused afterwards; the signal's first text
    // argument is ignored and the window title is used instead.
    connect(m_monitor, &DirsentryMonitor::Warning, this, [this](const QString &, const QString &text) {
        if (!m_hint)
            m_hint = new TfrmShowHint(this);
        m_hint->Execute(QPoint(-1, -1), 1, windowTitle(), text, 0);
    });
    // A tray click while the window is hidden opens the small status window near the panel instead
    // of the full window; otherwise the main window is brought forward.
    connect(m_tray, &DirsentryTray::LeftClicked, this, [this](const QPoint &pos) {
        if (isHidden())
            showStatusWindow(pos);
        else
            bringToFront();
    });
    connect(m_tray, &DirsentryTray::QuorvaneRequested, this, &TMainForm::pmiQuorvaneClick);
    connect(m_tray, &DirsentryTray::InstantBackupRequested, this, [this] { m_monitor->RequestInstantBackup(); });
    connect(m_tray, &DirsentryTray::StartStopRequested, this, &TMainForm::pmiStartStopClick);
    connect(m_tray, &DirsentryTray::EditRequested, this, &TMainForm::bringToFront);
    connect(m_tray, &DirsentryTray::QuitRequested, this, &TMainForm::pmiQuitClick);
    // Fills the list and sets the control states before the window is first shown; showEvent
    // refreshes them again each time.
    RefreshList();
    updateMonitoringControls();
}

TMainForm::~TMainForm() = default;

// Creates all widgets, connects their signals and stacks them top to bottom: a header with the
// menu, the entry list with its details, the schedule and state, the log, and the start, stop and
// quit row. Widgets added to layouts have no parent until the final layout is set on this window.
void TMainForm::buildUi()
{
    bbMenu = new QToolButton;
    bbMenu->setObjectName(QStringLiteral("bbMenu"));
    bbMenu->setText(QStringLiteral("≡"));
    bbMenu->setToolTip(_("Menu"));
    bbMenu->setPopupMode(QToolButton::InstantPopup);
    pmMenu = new QMenu(this);
    pmiStartup = pmMenu->addAction(_("Start on logon"));
    pmiStartup->setObjectName(QStringLiteral("pmiStartup"));
    pmiStartup->setCheckable(true);
    QAction *defaultSize = pmMenu->addAction(_("Reset window to default size"));
    defaultSize->setObjectName(QStringLiteral("pmiDefaultSize"));
    QAction *catchUp = pmMenu->addAction(_("Catch up on changes made while not monitoring"));
    catchUp->setObjectName(QStringLiteral("pmiCatchUp"));
    catchUp->setCheckable(true);
    catchUp->setChecked(m_monitor->Config().catchUp);
    // The catch-up option is written straight into the configuration whenever it is toggled; it is
    // saved with the rest on the next save.
    connect(catchUp, &QAction::toggled, this, [this](bool on) { m_monitor->Config().catchUp = on; });
    pmMenu->addSeparator();
    QAction *help = pmMenu->addAction(_("Help"));
    help->setObjectName(QStringLiteral("pmiHelp"));
    QAction *info = pmMenu->addAction(_("Version info"));
    info->setObjectName(QStringLiteral("pmiInfo"));
    bbMenu->setMenu(pmMenu);
    connect(pmiStartup, &QAction::triggered, this, &TMainForm::pmiStartupClick);
    connect(defaultSize, &QAction::triggered, this, &TMainForm::pmiDefaultSizeClick);
    connect(help, &QAction::triggered, this, &TMainForm::pmiHelpClick);
    connect(info, &QAction::triggered, this, &TMainForm::pmiInfoClick);

    auto *logo = new QLabel;
    logo->setPixmap(DirsentryIcons::Logo(40));
    auto *title = new QLabel(_("File change monitoring with direct backup"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    auto *header = new QHBoxLayout;
    header->addWidget(logo);
    header->addWidget(title, 1);
    header->addWidget(bbMenu);

    // Monitor list and its buttons
    auto *dirsBox = new QGroupBox(_("Directories to be monitored"));
    dirsBox->setObjectName(QStringLiteral("gbDirs"));
    lbDirs = new QListWidget;
    lbDirs->setObjectName(QStringLiteral("lbDirs"));
    // Parented to the list, so the delegate is deleted along with it.
    lbDirs->setItemDelegate(new EntryDelegate(m_monitor, lbDirs));
    lbDirs->setMinimumHeight(110);
    lbDirs->setToolTip(_("Directories watched for changed files; only checked entries are monitored"));
    btnAdd = button(_("Add directory"), "btnAdd");
    btnAdd->setToolTip(_("Add a source directory of a backup task to the list"));
    btnRemove = button(_("Remove directory"), "btnRemove");
    btnRemove->setToolTip(_("Remove the selected directory from the list"));
    bbEdit = button(_("Edit backup task"), "bbEdit");
    bbEdit->setToolTip(_("Edit the backup task of the selected directory with Quorvane"));
    bbFilter = button(_("Show filter settings"), "bbFilter");
    bbFilter->setToolTip(_("Show which subdirectories and files the backup task selects"));
    auto *listButtons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnRemove, bbEdit, bbFilter})
        listButtons->addWidget(b);
    listButtons->addStretch();
    laTask = label("laTask");
    laDest = label("laDest");
    laMethod = label("laMethod");
    laCompress = label("laCompress");
    edBakCount = new QSpinBox;
    edBakCount->setObjectName(QStringLiteral("edBakCount"));
    // Zero to three retained versions. The value is written into the selected entry and is also
    // used for entries added later in btnAddClick.
    edBakCount->setRange(0, 3);
    auto *details = new QGridLayout;
    details->addWidget(new QLabel(_("Backup task:")), 0, 0);
    details->addWidget(laTask, 0, 1);
    details->addWidget(new QLabel(_("Destination:")), 1, 0);
    details->addWidget(laDest, 1, 1);
    details->addWidget(laMethod, 2, 1);
    details->addWidget(laCompress, 3, 1);
    auto *retain = new QHBoxLayout;
    auto *retainLabel = new QLabel(_("Retain previous file versions"));
    retainLabel->setBuddy(edBakCount);
    edBakCount->setToolTip(_("Number of older copies of a file kept in the destination"));
    retain->addWidget(retainLabel);
    retain->addWidget(edBakCount);
    retain->addStretch();
    details->addLayout(retain, 4, 1);
    details->setColumnStretch(1, 1);
    auto *dirsTop = new QHBoxLayout;
    dirsTop->addWidget(lbDirs, 1);
    dirsTop->addLayout(listButtons);
    auto *dirsLayout = new QVBoxLayout(dirsBox);
    dirsLayout->addLayout(dirsTop);
    dirsLayout->addLayout(details);
    connect(btnAdd, &QPushButton::clicked, this, &TMainForm::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TMainForm::btnRemoveClick);
    connect(bbEdit, &QPushButton::clicked, this, &TMainForm::bbEditClick);
    connect(bbFilter, &QPushButton::clicked, this, &TMainForm::bbFilterClick);
    connect(lbDirs, &QListWidget::currentRowChanged, this, &TMainForm::ShowEntry);
    // itemChanged also fires for check changes made by the code; lbDirsClickCheck ignores those
    // through m_updating.
    connect(lbDirs, &QListWidget::itemChanged, this, &TMainForm::lbDirsClickCheck);
    // A double-click opens the task editor only for an entry whose run state is off, the same rule
    // that enables the edit button.
    connect(lbDirs, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int row = lbDirs->row(item);
        ShowEntry(row);
        const TMonTask *e = m_monitor->Entry(row + 1);
        if (e && e->RunStatus() == rsOff)
            editTask(row);
    });
    // Writes into the selected entry. ShowEntry sets the value under m_updating, so switching rows
    // does not copy one entry's count into another.
    connect(edBakCount, &QSpinBox::valueChanged, this, &TMainForm::edBakCountChange);

    // Schedule and state
    auto *schedBox = new QGroupBox(_("Backup"));
    cbPeriodic = new QCheckBox(_("Enable periodic backups"));
    cbPeriodic->setObjectName(QStringLiteral("cbPeriodic"));
    edInterval = new QSpinBox;
    edInterval->setObjectName(QStringLiteral("edInterval"));
    cbIntUnit = new QComboBox;
    cbIntUnit->setObjectName(QStringLiteral("cbIntUnit"));
    // The item order must follow the IntervalSetting unit values, because the combo index is cast
    // straight to a unit and back.
    cbIntUnit->addItems({IntervalSetting::UnitName(IntervalSetting::Seconds),
                         IntervalSetting::UnitName(IntervalSetting::Minutes),
                         IntervalSetting::UnitName(IntervalSetting::Hours)});
    pbCountdown = new CountdownDial;
    laCountdown = label("laCountdown");
    QFont bold = laCountdown->font();
    bold.setBold(true);
    laCountdown->setFont(bold);
    laFiles = label("laFiles");
    laNotScheduled = label("laNotScheduled");
    laNotScheduled->setText(_("Not scheduled"));
    sbViewFiles = new QToolButton;
    sbViewFiles->setObjectName(QStringLiteral("sbViewFiles"));
    sbViewFiles->setText(_("Show files"));
    cbSysTray = new QCheckBox(_("Keep running in background"));
    cbSysTray->setObjectName(QStringLiteral("cbSysTray"));
    cbWriteLog = new QCheckBox(_("Write log to file"));
    cbWriteLog->setObjectName(QStringLiteral("cbWriteLog"));
    cbPeriodic->setToolTip(_("Back up the changed files at a fixed interval; otherwise only on demand"));
    cbIntUnit->setToolTip(_("Unit of the backup interval"));
    sbViewFiles->setToolTip(_("Show the files waiting for the next backup"));
    cbSysTray->setToolTip(_("On closing, the program keeps monitoring in the notification area"));
    cbWriteLog->setToolTip(_("Write the log lines to a daily log file as well"));
    auto *interval = new QHBoxLayout;
    interval->addWidget(cbPeriodic);
    interval->addWidget(edInterval);
    interval->addWidget(cbIntUnit);
    interval->addStretch();
    interval->addWidget(cbSysTray);
    interval->addWidget(cbWriteLog);
    auto *state = new QHBoxLayout;
    state->addWidget(pbCountdown);
    auto *stateText = new QVBoxLayout;
    auto *nextLine = new QHBoxLayout;
    nextLine->addWidget(new QLabel(_("Next backup: ")));
    nextLine->addWidget(laCountdown);
    nextLine->addWidget(laNotScheduled);
    nextLine->addStretch();
    auto *filesLine = new QHBoxLayout;
    filesLine->addWidget(laFiles);
    filesLine->addWidget(sbViewFiles);
    filesLine->addStretch();
    stateText->addLayout(nextLine);
    stateText->addLayout(filesLine);
    state->addLayout(stateText, 1);
    auto *schedLayout = new QVBoxLayout(schedBox);
    schedLayout->addLayout(interval);
    schedLayout->addLayout(state);
    connect(cbPeriodic, &QCheckBox::clicked, this, &TMainForm::cbPeriodicClick);
    // activated fires only on a user's choice, so setCurrentIndex in applyInterval does not reset
    // the interval value.
    connect(cbIntUnit, &QComboBox::activated, this, &TMainForm::cbIntUnitCloseUp);
    // A user edit updates the stored interval at once; values set by applyInterval or
    // cbIntUnitCloseUp are skipped here because those run with m_updating set.
    connect(edInterval, &QSpinBox::valueChanged, this, [this] {
        if (!m_updating)
            m_monitor->Config().interval = IntervalSeconds();
    });
    connect(cbSysTray, &QCheckBox::clicked, this, &TMainForm::cbSysTrayClick);
    connect(cbWriteLog, &QCheckBox::clicked, this, [this](bool on) { m_monitor->Config().writeLog = on; });
    connect(sbViewFiles, &QToolButton::clicked, this, &TMainForm::sbViewFilesClick);

    // Log view
    auto *logBox = new QGroupBox(_("Log"));
    mmLog = new QPlainTextEdit;
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *bbCopy = button(_("Copy log to clipboard"), "bbCopy");
    auto *bbClear = button(_("Clear log"), "bbClear");
    auto *bbShowLog = button(_("Show log file"), "bbShowLog");
    mmLog->setToolTip(_("Files backed up and problems found"));
    bbCopy->setToolTip(_("Copy the selected lines or the whole log to the clipboard"));
    bbClear->setToolTip(_("Clear the log view (the log file stays)"));
    bbShowLog->setToolTip(_("Open one of the daily log files"));
    auto *logButtons = new QHBoxLayout;
    logButtons->addWidget(bbCopy);
    logButtons->addWidget(bbClear);
    logButtons->addStretch();
    logButtons->addWidget(bbShowLog);
    auto *logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(mmLog, 1);
    logLayout->addLayout(logButtons);
    connect(bbCopy, &QPushButton::clicked, this, &TMainForm::bbCopyClick);
    connect(bbClear, &QPushButton::clicked, mmLog, &QPlainTextEdit::clear);
    connect(bbShowLog, &QPushButton::clicked, this, &TMainForm::bbShowLogClick);

    // While monitoring runs, this button triggers an immediate backup instead;
    // updateMonitoringControls swaps its text and tooltip.
    bbStart = button(_("Start monitoring"), "bbStart");
    bbStart->setIcon(DirsentryIcons::TrayIcon(tbsWait));
    bbStop = button(_("Stop monitoring"), "bbStop");
    bbStop->setIcon(DirsentryIcons::TrayIcon(tbsOff));
    bbStop->setToolTip(_("Stop monitoring"));
    bbQuit = button(_("Quit"), "bbQuit");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(bbStart);
    bottom->addWidget(bbStop);
    bottom->addStretch();
    bottom->addWidget(bbQuit);
    connect(bbStart, &QPushButton::clicked, this, &TMainForm::bbStartClick);
    connect(bbStop, &QPushButton::clicked, this, &TMainForm::bbStopClick);
    connect(bbQuit, &QPushButton::clicked, this, &TMainForm::bbQuitClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    // Stretch factors 3 and 2 share extra height between the entry list and the log in that ratio;
    // the schedule box and the button rows keep their natural height.
    layout->addWidget(dirsBox, 3);
    layout->addWidget(schedBox);
    layout->addWidget(logBox, 2);
    layout->addLayout(bottom);
}

// Loads an interval given in seconds into the checkbox, unit, range, step and value. Zero or less
// unchecks periodic backups and disables the interval fields, while IntervalSetting still picks
// their unit and value. m_updating is held throughout, so the valueChanged handler does not store
// a half-applied interval.
void TMainForm::applyInterval(int seconds)
{
    m_updating = true;
    const IntervalSetting s = IntervalSetting::FromSeconds(seconds);
    cbPeriodic->setChecked(seconds > 0);
    // The unit comes first and the value last, because setRange clamps the current value to the
    // new limits.
    cbIntUnit->setCurrentIndex(s.unit);
    edInterval->setRange(s.minimum, s.maximum);
    edInterval->setSingleStep(s.step);
    edInterval->setValue(s.value);
    edInterval->setToolTip(IntervalSetting::Hint(s.unit));
    edInterval->setEnabled(seconds > 0);
    cbIntUnit->setEnabled(seconds > 0);
    m_updating = false;
}

int TMainForm::IntervalSeconds() const
{
    // Passes the checkbox state along with unit and value, so the conversion alone decides what an
    // unchecked interval stores.
    return IntervalSetting::ToSeconds(cbPeriodic->isChecked(), IntervalSetting::Unit(cbIntUnit->currentIndex()),
                                      edInterval->value());
}

// Enables the interval fields only while periodic backups are ticked and stores the seconds that
// result.
void TMainForm::cbPeriodicClick()
{
    edInterval->setEnabled(cbPeriodic->isChecked());
    cbIntUnit->setEnabled(cbPeriodic->isChecked());
    m_monitor->Config().interval = IntervalSeconds();
}

// A new unit resets range, step and value to that unit's defaults instead of converting the old
// value. The stored interval is written once, after the guard is cleared.
void TMainForm::cbIntUnitCloseUp(int index)
{
    const IntervalSetting s = IntervalSetting::ForUnit(IntervalSetting::Unit(index));
    m_updating = true;
    edInterval->setRange(s.minimum, s.maximum);
    edInterval->setSingleStep(s.step);
    edInterval->setValue(s.value);
    edInterval->setToolTip(IntervalSetting::Hint(s.unit));
    m_updating = false;
    m_monitor->Config().interval = IntervalSeconds();
}

// Rebuilds all list items from the monitor's entries, numbered from 1 and checked when enabled,
// and reselects the previous row if it still exists. m_updating stays set, so handlers that check
// it ignore signals raised during the rebuild.
void TMainForm::RefreshList()
{
    m_updating = true;
    const int current = lbDirs->currentRow();
    lbDirs->clear();
    const auto &entries = m_monitor->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto *item = new QListWidgetItem(StatusTexts::EntryNumber(int(i) + 1) + QStringLiteral(": ") + entries[i]->Dir);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entries[i]->MonStatus == mtEnabled ? Qt::Checked : Qt::Unchecked);
        lbDirs->addItem(item);
    }
    // A row beyond the new count is not restored, e.g. row 4 after the list shrank to 3 entries,
    // which leaves nothing selected.
    if (current >= 0 && current < lbDirs->count())
        lbDirs->setCurrentRow(current);
    m_updating = false;
}

// Empties the detail labels and re-evaluates the entry buttons against the current selection.
void TMainForm::clearEntryDisplay()
{
    laTask->clear();
    laDest->clear();
    laMethod->clear();
    laCompress->clear();
    updateEntryButtons();
}

void TMainForm::updateEntryButtons()
{
    // Remove needs an entry and monitoring off; edit needs the entry's run state off and no edit
    // already waiting; the filter view needs only an entry.
    const TMonTask *e = m_monitor->Entry(lbDirs->currentRow() + 1);
    btnRemove->setEnabled(e && !m_monitor->Monitoring());
    bbEdit->setEnabled(e && e->RunStatus() == rsOff && !m_editing);
    bbFilter->setEnabled(e);
}

// Shows the task, destination, method, compression and retained count of the entry at a row
// counted from zero; a row without an entry clears the display. DestMode 0 and 1 are the two known
// methods and any other value shows as an invalid configuration; Compress 0 means none, 1 gz, and
// any other value zip.
void TMainForm::ShowEntry(int row)
{
    const TMonTask *e = m_monitor->Entry(row + 1);
    if (!e) {
        clearEntryDisplay();
        return;
    }
    laTask->setText(e->BuTask);
    laDest->setText(e->DestDir);
    QString method;
    if (e->DestMode == 0)
        method = _("Separate directories for drives");
    else if (e->DestMode == 1)
        method = _("Full original directory structure");
    else
        method = _("Invalid task configuration");
    laMethod->setText(_("Method: ") + method);
    if (e->Compress == 0)
        laCompress->setText(_("No compression"));
    else
        laCompress->setText(_("Compress files") + QLatin1Char(' ') + (e->Compress == 1 ? _("as gz") : _("as zip")));
    // Guarded, so showing an entry does not write its own count back through edBakCountChange.
    m_updating = true;
    edBakCount->setValue(e->RetainBak);
    m_updating = false;
    updateEntryButtons();
}

// Sets every control that depends on whether monitoring runs. While it is on, adding entries and
// the interval fields are locked, start becomes an immediate backup, and the countdown, file count
// and tray tip appear. The dial shows only with a positive interval; that interval is its range
// and its position restarts at 0.
void TMainForm::updateMonitoringControls()
{
    const bool on = m_monitor->Monitoring();
    btnAdd->setEnabled(!on);
    cbPeriodic->setEnabled(!on);
    edInterval->setEnabled(!on && cbPeriodic->isChecked());
    cbIntUnit->setEnabled(!on && cbPeriodic->isChecked());
    bbStop->setEnabled(on);
    // When stopped, start is always enabled; when running it needs pending files, e.g. 0 pending
    // files disables the immediate backup.
    bbStart->setEnabled(!on || m_monitor->FileCount() > 0);
    bbStart->setText(on ? _("Start immediate backup") : _("Start monitoring"));
    bbStart->setToolTip(on ? _("Start immediate backup") : _("Start monitoring the selected directories"));
    laNotScheduled->setVisible(!on);
    laCountdown->setVisible(on);
    pbCountdown->setVisible(on && m_monitor->BuInterval() > 0);
    pbCountdown->SetRange(m_monitor->BuInterval());
    pbCountdown->SetPosition(0);
    sbViewFiles->setVisible(on && m_monitor->FileCount() > 0);
    laFiles->setText(on ? m_monitor->FileCountText() : QString());
    laCountdown->setText(on ? m_monitor->CountdownText() : QString());
    m_tray->UpdateMenu(on, m_monitor->FileCount() > 0);
    m_tray->SetStatus(m_monitor->TbStatus());
    // When stopped, the tip is just the program name and version.
    m_tray->SetTip(on ? tipText() : m_startup.progVersName);
    updateEntryButtons();
    lbDirs->viewport()->update();
}

// Adds a line about the catch-up scan while the monitor reports that it is scanning.
QString TMainForm::tipText() const
{
    const QString tip =
        StatusTexts::Tip(m_startup.progVersName, m_monitor->CountdownText(), m_monitor->FileCountText());
    return m_monitor->Scanning()
               ? tip + QStringLiteral("\r\n") + _("Looking for changes made while not monitoring...")
               : tip;
}

// Runs on each monitor tick. It recolours and advances the dial, updates the texts, the files
// button and the tray menu, and feeds the open status and pending-files windows.
void TMainForm::onTick()
{
    const bool pending = m_monitor->FileCount() > 0;
    pbCountdown->SetForeground(pending ? kCrimson : kGreen);
    // The position is the interval minus TimeCount, e.g. 300 and 120 give 180.
    pbCountdown->SetPosition(m_monitor->BuInterval() - m_monitor->TimeCount());
    laFiles->setText(m_monitor->FileCountText());
    laCountdown->setText(m_monitor->CountdownText());
    sbViewFiles->setVisible(pending);
    // Here start acts as the immediate-backup button, so it follows the pending files; the tray
    // menu is likewise updated with monitoring passed as on.
    bbStart->setEnabled(pending);
    m_tray->UpdateMenu(true, pending);
    if (m_statusWindow)
        m_statusWindow->ShowStatus(_("Next backup: ") + m_monitor->CountdownText(), m_monitor->FileCountText());
    m_tray->SetTip(tipText());
    lbDirs->viewport()->update();
    updateEntryButtons();
    // An open list of pending files follows the queue (a pass empties it).
    if (m_changedFiles->isVisible()) {
        const QStringList lines = m_monitor->PendingFilesText();
        // Refills only when the pending list has changed, which avoids rebuilding the window on
        // every tick when nothing changed.
        if (lines != m_changedFilesShown)
            fillChangedFiles(lines);
    }
}

void TMainForm::onStatusChanged(TTaskBarStatus status)
{
    m_tray->SetStatus(status);
}

void TMainForm::addLogLine(const QString &text)
{
    // Monitor lines may carry CRLF; converting them to LF keeps stray carriage returns out of the
    // view, which then scrolls to the newest line.
    mmLog->appendPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    mmLog->verticalScrollBar()->setValue(mmLog->verticalScrollBar()->maximum());
}

QPoint TMainForm::messagePos() const
{
    // Dialogs open 40 pixels right and 60 down from the window's corner while it is visible, and
    // get (-1, -1) while it is hidden.
    return isVisible() ? geometry().topLeft() + QPoint(40, 60) : QPoint(-1, -1);
}

// Each time the window is shown, the list is rebuilt, the first row is selected if none was, and
// the details are refreshed.
void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While monitoring runs the entries stay as they were started; the window still shows one.
    if (!m_monitor->Monitoring())
        m_monitor->CheckEntries();
    RefreshList();
    if (lbDirs->count() > 0) {
        if (lbDirs->currentRow() < 0)
            lbDirs->setCurrentRow(0);
        ShowEntry(lbDirs->currentRow());
    } else {
        clearEntryDisplay();
    }
}

// Without the force-start flag, it only shows the window. With the flag, monitoring starts at
// once; if that works and background running is on, a splash shows the version and close() hands
// the window to the tray through closeEvent. Otherwise any start error goes to the log and the
// window is shown.
void TMainForm::CheckForce()
{
    if (!m_startup.force) {
        show();
        return;
    }
    QString error;
    if (m_monitor->StartMonitoring(&error) && cbSysTray->isChecked()) {
        m_goStandby = true;
        auto *start = new TStartScreen;
        start->ShowMsg(_("Vers.") + QLatin1Char(' ') + m_startup.version);
        // The start screen deletes itself after 3000 ms; no other pointer to it is kept.
        QTimer::singleShot(3000, start, &QWidget::deleteLater);
        close();
        return;
    }
    if (!error.isEmpty())
        addLogLine(error);
    show();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Settings are saved on every close attempt, including the ones that only hide the window.
    m_monitor->SaveSettings();
    if (m_goStandby && !DirsentryTray::Available()) {
        // Without a notification area a hidden window could not be brought back.
        event->ignore();
        showMinimized();
        return;
    }
    // Ignoring the event keeps the window and the application alive while it is hidden to the
    // tray.
    if (m_goStandby) {
        m_tray->Add(m_monitor->TbStatus(), m_startup.progVersName, m_startup.progVersName,
                    _("monitors selected directories and backs up changed files automatically!"));
        hide();
        event->ignore();
        return;
    }
    // Reached only with m_goStandby false, so closing here always ends the application.
    m_tray->Remove();
    event->accept();
    QCoreApplication::quit();
}

// With background running on, the button hides to the tray and monitoring continues; otherwise
// monitoring stops before the window closes and the application quits.
void TMainForm::bbQuitClick()
{
    m_goStandby = cbSysTray->isChecked();
    if (!m_goStandby)
        m_monitor->StopMonitoring();
    close();
}

void TMainForm::cbSysTrayClick()
{
    // Keeps the stored option and the quit button's text and tooltip in step with the checkbox.
    const bool on = cbSysTray->isChecked();
    m_monitor->Config().sysTray = on;
    bbQuit->setText(on ? _("Move to background") : _("Quit"));
    bbQuit->setToolTip(on ? _("Move program to background") : _("Quit program and save settings"));
}

// While monitoring, the button asks for an immediate backup and disables itself until a tick finds
// files pending again. Otherwise the interval is stored first, so the monitor starts with the
// current fields. On failure, the list is refreshed to show entry states after the attempt and the
// error is shown; on success with background running, the window closes into the tray.
void TMainForm::bbStartClick()
{
    if (m_monitor->Monitoring()) {
        m_monitor->RequestInstantBackup();
        bbStart->setEnabled(false);
        return;
    }
    m_monitor->Config().interval = IntervalSeconds();
    QString error;
    if (!m_monitor->StartMonitoring(&error)) {
        RefreshList();
        qv::MessageDialog::error(this, messagePos(), error);
        return;
    }
    RefreshList();
    ShowEntry(lbDirs->currentRow());
    updateMonitoringControls();
    m_goStandby = cbSysTray->isChecked();
    if (m_goStandby)
        close();
}

// After stopping, a row is selected if entries exist, so the details and the now enabled edit
// button refer to an entry.
void TMainForm::bbStopClick()
{
    m_monitor->StopMonitoring();
    if (lbDirs->count() > 0 && lbDirs->currentRow() < 0)
        lbDirs->setCurrentRow(0);
    ShowEntry(lbDirs->currentRow());
    updateMonitoringControls();
}

// Tray menu toggle that also works with the window hidden. In that case errors are shown without a
// parent, and in both cases the tray icon is updated afterwards.
void TMainForm::pmiStartStopClick()
{
    if (m_monitor->Monitoring()) {
        bbStopClick();
    } else {
        QString error;
        m_monitor->Config().interval = IntervalSeconds();
        if (!m_monitor->StartMonitoring(&error))
            qv::MessageDialog::error(isVisible() ? this : nullptr, messagePos(), error);
        updateMonitoringControls();
    }
    m_tray->SetStatus(m_monitor->TbStatus());
}

// Always stops monitoring. When the window is hidden, settings are saved, the tray icon removed
// and the application quit here; when visible, closeEvent does the same because m_goStandby is
// cleared.
void TMainForm::pmiQuitClick()
{
    m_monitor->StopMonitoring();
    m_goStandby = false;
    if (isHidden()) {
        m_monitor->SaveSettings();
        m_tray->Remove();
        QCoreApplication::quit();
        return;
    }
    close();
}

// Starts the engine program without arguments, detached so it keeps running on its own;
// checkEngine first reports an unknown path.
void TMainForm::pmiQuorvaneClick()
{
    if (!checkEngine())
        return;
    QProcess engine;
    engine.setProgram(m_startup.qvPath);
    if (!engine.startDetached())
        qv::Dialogs()->message(qv::DialogLayer::Error, QString(),
                               QString(_("Error on starting Quorvane: %1")).arg(engine.errorString()), qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
}

void TMainForm::bringToFront()
{
    // A minimized window is restored first, since show alone would leave it minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Lists enabled entries that have DirWatch set, numbered by their position in the whole list, e.g.
// the third entry is numbered 3 even when the first two are skipped. With none it reports that
// monitoring is not active.
QString TMainForm::StatusInfoText() const
{
    QStringList lines;
    const auto &entries = m_monitor->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->MonStatus == mtEnabled && entries[i]->DirWatch)
            lines.append(StatusTexts::Ordinal(int(i) + 1) + _("Directory") + QStringLiteral(": ") + entries[i]->Dir);
    }
    if (lines.isEmpty())
        return _("The monitoring is not active!");
    return _("Directories to be monitored") + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
}

// Creates the status dialog with its texts and a callback that reads the pending files when asked;
// the caller owns the dialog.
TShowInfoDialog *TMainForm::CreateStatusWindow()
{
    auto *dialog = new TShowInfoDialog;
    dialog->Prepare(m_startup.progVersName, StatusInfoText(), _("Edit monitoring"), true, true,
                    [this] { return m_monitor->PendingFilesText(); });
    dialog->ShowStatus(_("Next backup: ") + m_monitor->CountdownText(), m_monitor->FileCountText());
    return dialog;
}

// Opens at most one status window at a time. It is placed in the work-area corner next to the
// panel on the clicked screen and runs until closed. Continue requests an immediate backup, Cancel
// leaves the main window hidden, and any other result brings it forward.
void TMainForm::showStatusWindow(const QPoint &clickPos)
{
    if (m_statusWindow)
        return;
    TShowInfoDialog *dialog = CreateStatusWindow();
    // Kept so onTick can update the open window and repeated tray clicks return early.
    m_statusWindow = dialog;
    // Next to the notification area: the corner of the work area nearest to the panel.
    QScreen *screen = QGuiApplication::screenAt(clickPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint anchor(-1, -1);
    bool bottomRight = true;
    if (screen) {
        const QRect full = screen->geometry();
        const QRect work = screen->availableGeometry();
        // 50 pixels at 96 dpi, scaled with the screen, e.g. 75 at 144 dpi.
        const int margin = int(50 * screen->logicalDotsPerInch() / 96.0);
        // A work area starting below the screen top means a top panel, so the dialog goes to the
        // top-right corner. One starting right of the screen's left edge means a left panel and
        // the bottom-left corner. Otherwise the anchor is the bottom-right corner.
        if (work.top() > full.top()) {
            anchor = QPoint(work.right() - margin - dialog->sizeHint().width(), work.top() + margin);
            bottomRight = false;
        } else if (work.left() > full.left()) {
            anchor = QPoint(work.left() + margin, work.bottom() - margin - dialog->sizeHint().height());
            bottomRight = false;
        } else {
            anchor = work.bottomRight() - QPoint(margin, margin);
        }
    }
    const int result = dialog->Execute(m_startup.progVersName, StatusInfoText(), _("Edit monitoring"), anchor,
                                       bottomRight, true, true, [this] { return m_monitor->PendingFilesText(); });
    delete dialog;
    if (result == TShowInfoDialog::Cancel)
        return;
    if (result == TShowInfoDialog::Continue)
        m_monitor->RequestInstantBackup();
    bringToFront();
}

void TMainForm::fillChangedFiles(const QStringList &lines)
{
    // Remembers what was shown, so onTick can skip refills while the list stays the same.
    m_changedFilesShown = lines;
    ChangedFilesList::Fill(m_changedFiles, m_startup.progVersName,
                           ChangedFilesList::Description(m_monitor->FileCountText()), lines);
}

void TMainForm::sbViewFilesClick()
{
    fillChangedFiles(m_monitor->PendingFilesText());
    // Places the window 4 pixels to the right of the button, level with its top.
    qv::DialogPlacement::place(m_changedFiles, sbViewFiles->mapToGlobal(QPoint(sbViewFiles->width() + 4, 0)), false);
    m_changedFiles->show();
    m_changedFiles->raise();
    m_changedFiles->activateWindow();
}

// An empty engine path counts as not found; the message names the folders and places searched.
bool TMainForm::checkEngine()
{
    if (!m_startup.qvPath.isEmpty())
        return true;
    qv::Dialogs()->message(qv::DialogLayer::Error, QString(),
                           QString(_("\"%1\" not found on this system!")).arg(EngineProgramName()) + QStringLiteral("\r\n")
                               + QString(_("Searched in the program folder %1, in the suite's installation entry and on the search path (PATH)."))
                                     .arg(QDir::toNativeSeparators(qv::ProgramFolder())),
                           qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
    return false;
}

// Start folder for choosing a task, tried in order: the selected entry's task folder, the
// configured job folder, the user's documents, then home. Each of the first three is used only if
// it exists as a directory.
QString TMainForm::taskFolder() const
{
    if (const TMonTask *e = m_monitor->Entry(lbDirs->currentRow() + 1)) {
        const QString folder = QFileInfo(e->BuTask).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString jobDir = m_monitor->Config().jobDir;
    if (!jobDir.isEmpty() && QFileInfo(jobDir).isDir())
        return jobDir;
    // Without a task folder the user's documents, not wherever the program was started.
    const QString documents =
        m_startup.userPath.isEmpty() ? qv::GetDefaultFolders().UserPath : m_startup.userPath;
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Adds an entry in steps: a general check that another entry may be added, the choice of a task
// file, reading its source directories, picking one when there are several, a check for that task
// and directory, and reading the task's settings. A failing step shows a message and adds nothing;
// a ReadTaskSettings result of 2 returns without adding.
void TMainForm::btnAddClick()
{
    QString reason;
    if (!m_monitor->CanAddEntry(QString(), QString(), &reason)) {
        qv::MessageDialog::error(this, messagePos(), reason);
        return;
    }
    QFileDialog select(this, _("Select a backup task with the settings to be used"), taskFolder(),
                       QString(_("Backup tasks (*.%1);;all (*)")).arg(QStringLiteral("buj")));
    select.setObjectName(QStringLiteral("dlgSelectTask"));
    select.setFileMode(QFileDialog::ExistingFile);
    select.setDefaultSuffix(QStringLiteral("buj"));
    if (select.exec() != QDialog::Accepted || select.selectedFiles().isEmpty())
        return;
    const QString file = select.selectedFiles().constFirst();
    QList<TaskReader::SourceDir> dirs;
    QStringList missing;
    // missing collects the source directories named in the task that do not exist; they are listed
    // when no usable directory remains.
    const int check = m_monitor->Reader().CheckTask(file, &dirs, &missing);
    if (check == TaskReader::Unsuitable) {
        qv::MessageDialog::error(this, messagePos(), TaskReader::TaskConditionsText(file));
        return;
    }
    if (check == TaskReader::NotFound) {
        qv::MessageDialog::error(this, messagePos(), _("Task file not found") + QStringLiteral(": ") + file);
        return;
    }
    if (check == TaskReader::Unreadable) {
        qv::MessageDialog::error(this, messagePos(), _("Error reading from backup task") + QStringLiteral(": ") + file);
        return;
    }
    if (dirs.isEmpty()) {
        QString text =
            missing.isEmpty()
                ? QString(_("The backup task \"%1\" names no source directory!")).arg(file)
                : QString(_("None of the source directories of the backup task \"%1\" exists:")).arg(file);
        for (const QString &dir : std::as_const(missing))
            text += QStringLiteral("\r\n") + dir;
        qv::MessageDialog::error(this, messagePos(), text);
        return;
    }
    // A single directory is taken without asking; with several, a negative value from the picker
    // ends the add.
    int pick = dirs.size() == 1 ? 0 : -1;
    if (dirs.size() > 1) {
        QStringList names;
        for (const auto &d : dirs)
            names.append(d.source);
        TSelectListItemDialog select(this);
        pick = select.Execute(messagePos(), _("Select directory to be monitored"),
                              QString(_("Source directories found in the backup task \"%1\"")).arg(QFileInfo(file).fileName()),
                              names);
    }
    if (pick < 0)
        return;
    if (!m_monitor->CanAddEntry(file, dirs.at(pick).source, &reason)) {
        qv::MessageDialog::error(this, messagePos(), reason);
        return;
    }
    auto entry = std::make_unique<TMonTask>(file, dirs.at(pick).source);
    if (m_monitor->Reader().ReadTaskSettings(*entry) == 2)
        return;
    // New entries take the retained count currently shown in the spin box.
    entry->RetainBak = edBakCount->value();
    m_monitor->Entries().push_back(std::move(entry));
    RefreshList();
    // Selects the new last row, so its details show at once.
    lbDirs->setCurrentRow(lbDirs->count() - 1);
    ShowEntry(lbDirs->currentRow());
}

// Removes the selected entry after confirmation, then selects the same row, or the new last row if
// the last one was removed, e.g. removing row 2 of rows 0 to 2 selects row 1.
void TMainForm::btnRemoveClick()
{
    const int row = lbDirs->currentRow();
    if (!m_monitor->Entry(row + 1))
        return;
    if (!qv::MessageDialog::confirm(this, messagePos(), _("Remove selected directory from list?")))
        return;
    // Rows and entries share the same order, so the zero-based row indexes the vector directly,
    // while Entry takes row + 1.
    m_monitor->Entries().erase(m_monitor->Entries().begin() + row);
    RefreshList();
    if (lbDirs->count() == 0) {
        clearEntryDisplay();
        return;
    }
    lbDirs->setCurrentRow(qMin(row, lbDirs->count() - 1));
    ShowEntry(lbDirs->currentRow());
}

void TMainForm::bbEditClick()
{
    editTask(lbDirs->currentRow());
}

// Opens the entry's task in the engine with /edit and waits for the engine to exit while the
// window stays responsive. m_editing blocks a second edit and disables the edit button during the
// wait. Afterwards the entry is looked up again by address and its row recomputed. Flagged exit
// codes are engine errors and other nonzero results system errors; on 0 the task is checked again
// and the entry is marked invalid or enabled with its settings reread.
void TMainForm::editTask(int row)
{
    TMonTask *e = m_monitor->Entry(row + 1);
    if (!e || m_editing)
        return;
    if (!QFileInfo(e->BuTask).isFile()) {
        qv::MessageDialog::error(this, messagePos(), _("Task not found") + QStringLiteral(": ") + e->BuTask);
        return;
    }
    if (!checkEngine())
        return;
    int error = 0;
    const qv::TProcessHandle engine =
        qv::Processes()->start(m_startup.qvPath, {e->BuTask, QStringLiteral("/edit")}, QString(), &error);
    if (engine == 0) {
        qv::MessageDialog::error(
            this, messagePos(),
            QString(_("Error on starting Quorvane: %1")).arg(systemErrorText(error ? error : ENOENT)));
        return;
    }
    m_editing = true;
    updateEntryButtons();
    // The window stays responsive while the engine edits the task.
    const quint32 result = qv::WaitForProcess(engine);
    m_editing = false;
    // The entry may have been removed meanwhile.
    const auto &entries = m_monitor->Entries();
    // Compared by address only; e is not dereferenced again until it is found in the list.
    const auto it = std::find_if(entries.begin(), entries.end(), [e](const auto &p) { return p.get() == e; });
    if (it == entries.end()) {
        updateEntryButtons();
        return;
    }
    row = int(it - entries.begin());
    if (result & qv::kExitCodeFlag) {
        // Strips the flag bit to get the engine's own code, e.g. a flagged 3 is shown as exit code
        // 3.
        const int code = int(result & ~qv::kExitCodeFlag);
        qv::MessageDialog::error(this, messagePos(),
                                 QString(_("Error reported by Quorvane: %1 (exit code %2)!"))
                                     .arg(qv::EngineExitText(code))
                                     .arg(code));
    } else if (result != 0) {
        qv::MessageDialog::error(
            this, messagePos(),
            QString(_("Error on executing Quorvane: %1")).arg(systemErrorText(int(result))));
    } else {
        QList<TaskReader::SourceDir> dirs;
        const int check = m_monitor->Reader().CheckTask(e->BuTask, &dirs);
        bool listed = false;
        for (const auto &d : dirs)
            listed = listed || QDir::cleanPath(d.source) == QDir::cleanPath(e->Dir);
        if (check == TaskReader::Unsuitable) {
            qv::MessageDialog::error(this, messagePos(), TaskReader::TaskConditionsText(e->BuTask));
            e->MonStatus = mtInvalid;
        } else if (check == TaskReader::Unreadable) {
            qv::MessageDialog::error(this, messagePos(),
                                     _("Error reading from backup task") + QStringLiteral(": ") + e->BuTask);
            e->MonStatus = mtInvalid;
        } else if (check != TaskReader::Usable) {
            qv::MessageDialog::error(this, messagePos(), _("Task file not found") + QStringLiteral(": ") + e->BuTask);
            e->MonStatus = mtInvalid;
        } else if (!listed) {
            qv::MessageDialog::error(this, messagePos(),
                                 QString(_("Directory \"%1\" not specified in %2!")).arg(e->Dir, e->BuTask));
            e->MonStatus = mtInvalid;
        } else {
            e->MonStatus = mtEnabled;
            m_monitor->Reader().ReadTaskSettings(*e);
        }
    }
    RefreshList();
    ShowEntry(row);
}

void TMainForm::bbFilterClick()
{
    // Shows the filter of the selected entry; without a selection nothing happens.
    const TMonTask *e = m_monitor->Entry(lbDirs->currentRow() + 1);
    if (!e)
        return;
    TShowFilterDialog dialog(this);
    dialog.Execute(e->MonFilter);
}

// Turns a user's checkbox change into the entry's monitor status. While monitoring, the change is
// undone under m_updating, so the reversal does not re-enter this handler. Unchecking also resets
// the entry's error count and file list.
void TMainForm::lbDirsClickCheck(QListWidgetItem *item)
{
    if (m_updating)
        return;
    TMonTask *e = m_monitor->Entry(lbDirs->row(item) + 1);
    if (!e)
        return;
    if (m_monitor->Monitoring()) {
        // The list is fixed while monitoring runs.
        m_updating = true;
        item->setCheckState(e->MonStatus == mtEnabled ? Qt::Checked : Qt::Unchecked);
        m_updating = false;
        return;
    }
    if (item->checkState() == Qt::Checked) {
        e->MonStatus = mtEnabled;
    } else {
        e->MonStatus = mtDisabled;
        e->ErrCount = 0;
        e->FileList.Clear();
    }
    lbDirs->viewport()->update();
}

void TMainForm::edBakCountChange(int value)
{
    if (m_updating)
        return;
    if (TMonTask *e = m_monitor->Entry(lbDirs->currentRow() + 1))
        e->RetainBak = value;
}

// Unchecking removes the logon entry. Checking writes one unless it already exists; a nonzero
// result is shown with its errno text and unticks the menu item.
void TMainForm::pmiStartupClick(bool checked)
{
    if (!checked) {
        StartOnLogon::Remove();
        return;
    }
    if (StartOnLogon::Exists())
        return;
    const int rc = StartOnLogon::Write(m_startup.progVersName);
    if (rc != 0) {
        qv::MessageDialog::error(this, messagePos(),
                             _("Error creating desktop shortcut!") + QStringLiteral("\r\n") + QString::fromLocal8Bit(strerror(rc)));
        pmiStartup->setChecked(false);
    }
}

void TMainForm::pmiDefaultSizeClick()
{
    // Restores the default 720 by 640 size, then moves the window back onto a screen if the new
    // size crosses an edge.
    resize(m_dWidth, m_dHeight);
    qv::DialogPlacement::keepOnScreen(this);
}

void TMainForm::pmiHelpClick()
{
    qv::ShowHelp(DirsentryHelpTopic());
}

void TMainForm::pmiInfoClick()
{
    // The engine name stays empty when the engine path is unknown; the information box opens just
    // below the menu button.
    const QString engine = m_startup.qvPath.isEmpty() ? QString() : QStringLiteral("Quorvane");
    qv::MessageDialog::information(this, bbMenu->mapToGlobal(QPoint(0, bbMenu->height())),
                                   qv::AboutText(engine, QString(), qv::ProgramFileDate(), 3));
}

void TMainForm::bbCopyClick()
{
    // selectedText separates lines with the Unicode paragraph separator, which is replaced by
    // newlines; with no selection the whole log is copied.
    QString selected = mmLog->textCursor().selectedText();
    QApplication::clipboard()->setText(selected.isEmpty() ? mmLog->toPlainText()
                                                          : selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void TMainForm::bbShowLogClick()
{
    // Opens in the log folder with a name pattern for the daily log files; a cancelled dialog
    // returns an empty name and nothing is opened.
    const QString file = QFileDialog::getOpenFileName(this, _("Select log file"), m_monitor->LogFolder() + QStringLiteral("/Dirsentry*.log"),
                                                      QString(_("Watchdog logs (*.%1);;all (*)")).arg(QStringLiteral("log")));
    if (file.isEmpty())
        return;
    LogViewer::Show(this, file, m_startup.progVersName, m_startup.suiteIni);
}
