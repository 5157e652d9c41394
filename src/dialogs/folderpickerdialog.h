#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace qv {

// Lets the user choose a folder. Starts in the initial folder, or in its nearest
// existing parent when it does not exist (yet); the home folder is offered in the side
// bar and as the start when nothing of the initial folder exists.
class FolderPickerDialog {
public:
    struct Options {
        QString title;
        QString initialFolder;
        QString homeFolder;
        bool showHidden = false;
        bool showFiles = false;
    };

    // The chosen folder (absolute, without trailing separator), or an empty text when cancelled.
    static QString execute(QWidget *parent, const Options &options);
    static QString execute(QWidget *parent, const QString &title, const QString &initialFolder,
                           const QString &homeFolder = {}, bool showHidden = false, bool showFiles = false);

    // The folder the picker opens in for these options.
    static QString startFolder(const Options &options);
    // Sets up a file dialog as the picker (used by execute; tests drive it directly).
    static void setUp(QFileDialog *dialog, const Options &options);
    static QString result(QFileDialog *dialog);
};

} // namespace qv
