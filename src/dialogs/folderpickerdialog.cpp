/*
 * Configures a Qt file dialog as a folder chooser: setUp applies the options, the sidebar places
 * and the start folder, execute runs it, and result turns the selection into a clean absolute
 * folder path. Paths that do not exist are handled by climbing to the nearest existing parent,
 * falling back to the given home folder and finally to the user's home directory.
 */
#include "folderpickerdialog.h"

#include "helpkeys.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace qv {
namespace {

// Walks up the parents until one is an existing directory; e.g. /data/new/sub with only /data
// present gives /data. A relative folder is resolved against the current directory; empty input,
// or reaching the top without finding a directory, gives an empty string.
QString nearestExisting(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!path.isEmpty()) {
        if (QFileInfo(path).isDir())
            return path;
        const QString up = QFileInfo(path).path();
        if (up == path)
            break;
        path = up;
    }
    return {};
}

} // namespace

QString FolderPickerDialog::startFolder(const Options &options)
{
    QString start = nearestExisting(options.initialFolder);
    // The root alone means nothing of the wanted path exists: the home folder serves better.
    if (start.isEmpty() || (start == QDir::rootPath() && options.initialFolder != QDir::rootPath()))
        start = nearestExisting(options.homeFolder);
    // When neither the initial nor the home folder has any existing part, the user's home
    // directory is the last fallback.
    if (start.isEmpty())
        start = QDir::homePath();
    return start;
}

void FolderPickerDialog::setUp(QFileDialog *dialog, const Options &options)
{
    dialog->setObjectName(QStringLiteral("FolderPickerDialog"));
    qv::HelpKeys::install(dialog, QStringLiteral("qv-dialogs.html#folder"));
    // Our own dialog, so hidden entries and files can be offered the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Directories-only is switched off exactly when files are wanted, matching the Files filter
    // added below.
    dialog->setOption(QFileDialog::ShowDirsOnly, !options.showFiles);
    QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (options.showFiles)
        filter |= QDir::Files;
    if (options.showHidden)
        filter |= QDir::Hidden | QDir::System;
    dialog->setFilter(filter);
    if (!options.title.isEmpty())
        dialog->setWindowTitle(options.title);

    QList<QUrl> places;
    const QString home = nearestExisting(options.homeFolder);
    if (!home.isEmpty())
        places << QUrl::fromLocalFile(home);
    // The user's home directory is added only when it differs from the given home folder, so the
    // sidebar shows it once; the root is always the last place.
    if (home != QDir::homePath())
        places << QUrl::fromLocalFile(QDir::homePath());
    places << QUrl::fromLocalFile(QDir::rootPath());
    dialog->setSidebarUrls(places);
    dialog->setDirectory(startFolder(options));
    dialog->resize(680, 460);
}

QString FolderPickerDialog::result(QFileDialog *dialog)
{
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return {};
    QFileInfo info(chosen.first());
    // With files shown, choosing a file means its folder.
    const QString folder = info.isFile() ? info.absolutePath() : info.absoluteFilePath();
    // cleanPath drops a trailing separator and redundant segments, giving the form the header
    // promises.
    return QDir::cleanPath(folder);
}

QString FolderPickerDialog::execute(QWidget *parent, const Options &options)
{
    QFileDialog dialog(parent);
    setUp(&dialog, options);
    // Cancel gives an empty string, which callers read as no choice.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return result(&dialog);
}

QString FolderPickerDialog::execute(QWidget *parent, const QString &title, const QString &initialFolder,
                                    const QString &homeFolder, bool showHidden, bool showFiles)
{
    // The arguments map onto Options by member order: title, initialFolder, homeFolder,
    // showHidden, showFiles.
    return execute(parent, Options{title, initialFolder, homeFolder, showHidden, showFiles});
}

} // namespace qv
