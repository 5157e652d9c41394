/*
 * Turns the program's SVG resources into pictures: every picture goes through render, which paints
 * one resource onto a transparent square of the requested size. The tray icon is chosen by taskbar
 * status and bundled in several sizes, the list images are mapped from their enum, and DesktopIcon
 * looks for a picture a desktop entry can use: first in the icon theme, then beside the program,
 * and last as a copy of a built-in picture written into the user's data folder.
 */
#include "dirsentryicons.h"

#include "foundation/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

QPixmap DirsentryIcons::render(const QString &resource, int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels, so without this fill the areas the SVG leaves empty
    // would show garbage instead of staying transparent.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // render() with no target rectangle scales the drawing to the painter's whole device, so each
    // size gets the full picture, not a cropped one.
    renderer.render(&painter);
    return pixmap;
}

QIcon DirsentryIcons::TrayIcon(TTaskBarStatus status)
{
    QString name = QStringLiteral(":/dirsentry/icons/micoff.svg");
    // Any status other than tbsWait and tbsRun, tbsOff included, keeps the micoff picture.
    if (status == tbsWait)
        name = QStringLiteral(":/dirsentry/icons/micwait.svg");
    else if (status == tbsRun)
        name = QStringLiteral(":/dirsentry/icons/micrun.svg");
    QIcon icon;
    // Several sizes in one QIcon let the tray or panel pick the closest one instead of scaling a
    // single bitmap.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(render(name, size));
    return icon;
}

QPixmap DirsentryIcons::ListPixmap(ListImage image, int size)
{
    switch (image) {
    case ImgBackup:
        return render(QStringLiteral(":/dirsentry/icons/listbackup.svg"), size);
    case ImgWatch:
        return render(QStringLiteral(":/dirsentry/icons/listwatch.svg"), size);
    case ImgInvalid:
    // Any value not named above also gets the invalid picture.
    default:
        return render(QStringLiteral(":/dirsentry/icons/listinvalid.svg"), size);
    }
}

QPixmap DirsentryIcons::Logo(int size)
{
    return render(QStringLiteral(":/dirsentry/icons/qvlogo.svg"), size);
}

QString DirsentryIcons::DesktopIcon()
{
    const QString themeIcon = QStringLiteral("icons/hicolor/scalable/apps/dirsentry.svg");
    // locate returns an empty string when no data folder of the desktop holds the file; when one
    // does, the bare theme name is enough.
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, themeIcon).isEmpty())
        return QStringLiteral("dirsentry");
    // An install prefix the desktop does not search, or the build tree.
    const QString beside = QDir::cleanPath(qv::ProgramFolder() + QStringLiteral("../share/") + themeIcon);
    if (QFileInfo::exists(beside))
        return beside;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/quorvane/dirsentry.svg");
    // An existing copy is reused as it is and is never refreshed.
    if (!QFileInfo::exists(own)) {
        QDir().mkpath(QFileInfo(own).absolutePath());
        // A file copied out of the read-only resources inherits read-only permissions, so they are
        // set again so that the owner can replace it later.
        if (QFile::copy(QStringLiteral(":/dirsentry/icons/micwait.svg"), own))
            QFile::setPermissions(own,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // An empty string when neither the copy nor an earlier one exists.
    return QFileInfo::exists(own) ? own : QString();
}
