/*
 * Builds the modal status window: an info text, two bold status lines and four buttons. Three
 * buttons end the dialog with a Result code (Close gives Cancel, the open button Yes, the backup
 * button Continue). Show files opens a nested list instead and leaves the window open. Prepare
 * sets the texts and visibility and stores the file-list callback. Place positions the window
 * against an anchor on the screen that contains it. Execute runs Prepare, Place and then exec,
 * while ShowStatus can update the two status lines at any time.
 */
#include "showinfodialog.h"

#include "changedfileslist.h"
#include "dialogs/helpkeys.h"
#include "dialogs/itempickerdialog.h"
#include "dirsentryhelp.h"
#include "dirsentryicons.h"
#include "foundation/translate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

TShowInfoDialog::TShowInfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowInfoDialog"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *logo = new QLabel;
    logo->setPixmap(DirsentryIcons::Logo(48));
    logo->setAlignment(Qt::AlignTop);
    m_info = new QLabel;
    m_info->setObjectName(QStringLiteral("laInfo"));
    m_info->setTextFormat(Qt::PlainText);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("laTimeStatus"));
    m_files = new QLabel;
    m_files->setObjectName(QStringLiteral("laFileStatus"));
    QFont bold = m_time->font();
    bold.setBold(true);
    m_time->setFont(bold);
    m_files->setFont(bold);

    auto *close = new QPushButton(_("Close"));
    close->setObjectName(QStringLiteral("bbClose"));
    close->setToolTip(_("Close this window; monitoring goes on"));
    m_open = new QPushButton;
    m_open->setObjectName(QStringLiteral("bbOpen"));
    m_open->setToolTip(_("Show the main window"));
    m_showFiles = new QPushButton(_("Show files"));
    m_showFiles->setObjectName(QStringLiteral("bbShowFiles"));
    m_showFiles->setToolTip(_("Show the files waiting for the next backup"));
    m_backup = new QPushButton(_("Start immediate backup"));
    m_backup->setObjectName(QStringLiteral("bbBackup"));
    m_backup->setToolTip(_("Back up the waiting files now"));
    // done() with the enum values makes exec return 0, 1 or 2. Escape or the window's close button
    // reject, which also returns 0, the same as Cancel.
    connect(close, &QPushButton::clicked, this, [this] { done(Cancel); });
    connect(m_open, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(m_backup, &QPushButton::clicked, this, [this] { done(Continue); });
    connect(m_showFiles, &QPushButton::clicked, this, &TShowInfoDialog::showFiles);

    auto *text = new QVBoxLayout;
    text->addWidget(m_info);
    text->addSpacing(6);
    text->addWidget(m_time);
    text->addWidget(m_files);
    auto *top = new QHBoxLayout;
    top->addWidget(logo);
    top->addSpacing(8);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_showFiles);
    buttons->addWidget(m_backup);
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    qv::HelpKeys::install(this, DirsentryHelp::StatusWindow());
}

void TShowInfoDialog::Prepare(const QString &title, const QString &infoText, const QString &buttonText,
                              bool showDesktopButton, bool showStatus, FileListCallback getFileList)
{
    setWindowTitle(title);
    m_info->setText(QString(infoText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_open->setText(buttonText);
    m_open->setVisible(showDesktopButton);
    m_time->setVisible(showStatus);
    m_files->setVisible(showStatus);
    m_getFiles = std::move(getFileList);
    // Both file buttons appear only when a callback is given; an empty std::function hides them.
    m_showFiles->setVisible(bool(m_getFiles));
    m_backup->setVisible(bool(m_getFiles));
    // Resized after the visibility changes so the window fits the buttons that are actually shown.
    adjustSize();
}

int TShowInfoDialog::Execute(const QString &title, const QString &infoText, const QString &buttonText,
                             const QPoint &anchor, bool bottomRight, bool showDesktopButton, bool showStatus,
                             FileListCallback getFileList)
{
    Prepare(title, infoText, buttonText, showDesktopButton, showStatus, std::move(getFileList));
    Place(anchor, bottomRight);
    raise();
    activateWindow();
    return exec();
}

void TShowInfoDialog::Place(const QPoint &anchor, bool bottomRight)
{
    // Sized first because the clamping below uses width() and height().
    adjustSize();
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Uses the screen under the anchor, then the primary screen, then a fixed 1024x768 area when
    // there is no screen at all.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Only both coordinates negative means "no anchor" and centres the window; a single negative
    // coordinate is still treated as an anchor.
    if (anchor.x() < 0 && anchor.y() < 0) {
        move(area.center() - rect().center());
        return;
    }
    // Example: bottomRight with anchor (1900,1060) and a 420x200 window gives top-left (1480,860).
    // Both axes are then clamped so the window stays inside the available area.
    QPoint topLeft = bottomRight ? anchor - QPoint(width(), height()) : anchor;
    topLeft.setX(qBound(area.left(), topLeft.x(), area.right() - width()));
    topLeft.setY(qBound(area.top(), topLeft.y(), area.bottom() - height()));
    move(topLeft);
}

void TShowInfoDialog::ShowStatus(const QString &timeStatus, const QString &fileStatus)
{
    m_time->setText(timeStatus);
    m_files->setText(fileStatus);
}

void TShowInfoDialog::showFiles()
{
    if (!m_getFiles)
        return;
    // This window is modal, so the list must be its own child to be usable.
    std::unique_ptr<qv::ItemPickerDialog> list(ChangedFilesList::Create(this));
    // The file list is fetched from the callback at click time, so it reflects the current pending
    // files. The description is built from the file-count label.
    ChangedFilesList::Fill(list.get(), windowTitle(), ChangedFilesList::Description(m_files->text()), m_getFiles());
    // Opens the list just below the Show files button, at its bottom-left corner in global
    // coordinates.
    qv::DialogPlacement::place(list.get(), m_showFiles->mapToGlobal(QPoint(0, m_showFiles->height())), false);
    // The unique_ptr deletes the list once exec returns, although the list is a child of this
    // dialog.
    list->exec();
}
