/*
 * Routes the logic's questions to windows: install makes one static instance the global dialog
 * layer and remembers the layer it replaced. Each request goes to MessageDialog, SelectionDialog
 * or FolderPickerDialog over m_window, or to that previous layer when no QApplication exists. The
 * destructor puts the previous layer back only if this one is still current.
 */
#include "widgetdialoglayer.h"

#include "dialogplacement.h"
#include "folderpickerdialog.h"
#include "messagedialog.h"
#include "selectiondialog.h"

#include <QApplication>

namespace qv {

WidgetDialogLayer *WidgetDialogLayer::install(QWidget *mainWindow)
{
    // A function-local static: built on the first call and destroyed at program exit, which runs
    // the destructor.
    static WidgetDialogLayer layer;
    if (!layer.m_installed) {
        layer.m_previous = SetDialogs(&layer);
        layer.m_installed = true;
    }
    // A null window keeps the one set earlier.
    if (mainWindow)
        layer.setMainWindow(mainWindow);
    return &layer;
}

WidgetDialogLayer::WidgetDialogLayer()
    : m_pos(DialogPlacement::none())
{
}

WidgetDialogLayer::~WidgetDialogLayer()
{
    // Reverts only when no other layer has been set since.
    if (m_installed && Dialogs() == this)
        SetDialogs(m_previous);
}

bool WidgetDialogLayer::canShowWindows() const
{
    // A program without a widget application (a command-line run) keeps the old layer's way.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

DialogLayer::Result WidgetDialogLayer::message(Kind kind, const QString &title, const QString &text,
                                               Buttons buttons, Result defaultResult)
{
    if (!canShowWindows() && m_previous)
        return m_previous->message(kind, title, text, buttons, defaultResult);
    return MessageDialog::show(m_window, m_pos, kind, title, text, buttons, defaultResult);
}

int WidgetDialogLayer::select(const QString &title, const QString &text, const QStringList &buttons,
                              int defaultButton, const QString &checkText, bool *checked)
{
    if (!canShowWindows() && m_previous)
        return m_previous->select(title, text, buttons, defaultButton, checkText, checked);
    return SelectionDialog::select(m_window, m_pos, title, text, buttons, defaultButton, checkText, checked);
}

QString WidgetDialogLayer::selectFolder(const FolderRequest &request)
{
    if (!canShowWindows() && m_previous)
        return m_previous->selectFolder(request);
    // Only the listed request fields reach the picker, which, unlike messages and selections, does
    // not get the remembered position.
    FolderPickerDialog::Options options;
    options.title = request.title;
    options.initialFolder = request.initialFolder;
    options.homeFolder = request.homeFolder;
    options.showHidden = request.showHidden;
    options.showFiles = request.showFiles;
    return FolderPickerDialog::execute(m_window, options);
}

} // namespace qv
