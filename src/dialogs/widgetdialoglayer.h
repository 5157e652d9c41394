#pragma once

#include "foundation/dialoglayer.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace qv {

// The dialog layer of programs with windows: questions from the logic appear as
// message boxes and selection dialogs over the main window at its remembered position.
class WidgetDialogLayer : public DialogLayer {
public:
    // Installs the program's one widget layer (once; later calls return the same layer).
    // Call it after the QApplication exists.
    static WidgetDialogLayer *install(QWidget *mainWindow = nullptr);

    WidgetDialogLayer();
    ~WidgetDialogLayer() override;

    void setMainWindow(QWidget *window) { m_window = window; }
    // Where message boxes appear (their top-left corner); none: centred on the window.
    void setPosition(const QPoint &pos) { m_pos = pos; }
    QPoint position() const { return m_pos; }

    Result message(Kind kind, const QString &title, const QString &text, Buttons buttons,
                   Result defaultResult) override;
    int select(const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               const QString &checkText, bool *checked) override;
    QString selectFolder(const FolderRequest &request) override;

private:
    bool canShowWindows() const;

    QPointer<QWidget> m_window;
    QPoint m_pos;
    DialogLayer *m_previous = nullptr;
    bool m_installed = false;
};

} // namespace qv
