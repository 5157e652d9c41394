#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// How logic asks the user a question. Windows install the widget layer
// (src/dialogs); headless runs keep the default, which shows nothing and takes
// the default answer; tests install a fake that answers from a script.
class DialogLayer {
public:
    enum Kind { Error, Information, Warning, Confirmation };
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum Result { ResultOk, ResultCancel, ResultYes, ResultNo, ResultRetry };

    virtual ~DialogLayer() = default;

    // A message box; `defaultResult` is what Enter (or a headless run) answers.
    virtual Result message(Kind kind, const QString &title, const QString &text, Buttons buttons,
                           Result defaultResult) = 0;

    // A selection among `buttons`, with an optional check box (`checkText` empty: none).
    // Returns the index of the chosen button, or -1 when closed; `checked` carries the box
    // state in and out.
    virtual int select(const QString &title, const QString &text, const QStringList &buttons,
                       int defaultButton, const QString &checkText, bool *checked) = 0;

    // A folder to choose: opens in `initialFolder` (or its nearest existing parent), with
    // `homeFolder` offered beside it.
    struct FolderRequest {
        QString title;
        QString initialFolder;
        QString homeFolder;
        bool showHidden = false;
        bool showFiles = false;
    };
    // The chosen folder (absolute, without trailing separator), or an empty text when
    // cancelled. Layers without windows cancel.
    virtual QString selectFolder(const FolderRequest &request);
};

// The layer in effect (never null) and how to replace it; the caller keeps ownership
// of what it installs and must restore the previous layer before destroying it.
DialogLayer *Dialogs();
DialogLayer *SetDialogs(DialogLayer *layer);

} // namespace qv
