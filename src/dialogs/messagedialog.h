#pragma once

#include "foundation/dialoglayer.h"

#include <QPoint>
#include <QString>

class QWidget;

namespace qv {

// Message boxes shown at a remembered position of the calling window. Buttons carry
// the object names btnOk, btnCancel, btnYes, btnNo and btnRetry.
class MessageDialog {
public:
    using Kind = DialogLayer::Kind;
    using Buttons = DialogLayer::Buttons;
    using Result = DialogLayer::Result;

    // The general form; closing the box answers Cancel, else No, else Ok.
    static Result show(QWidget *parent, const QPoint &pos, Kind kind, const QString &title, const QString &text,
                       Buttons buttons, Result defaultResult);

    static void error(QWidget *parent, const QPoint &pos, const QString &text, const QString &title = {});
    static void information(QWidget *parent, const QPoint &pos, const QString &text, const QString &title = {});
    static void warning(QWidget *parent, const QPoint &pos, const QString &text, const QString &title = {});
    // Yes/No: true for Yes.
    static bool confirm(QWidget *parent, const QPoint &pos, const QString &text, const QString &title = {},
                        bool defaultYes = true);
    // Yes/No/Cancel.
    static Result confirmOrCancel(QWidget *parent, const QPoint &pos, const QString &text,
                                  const QString &title = {}, Result defaultResult = DialogLayer::ResultYes);
    // Retry/Cancel: true for Retry.
    static bool retry(QWidget *parent, const QPoint &pos, const QString &text, const QString &title = {});

    // The caption a kind gets when the caller gives none.
    static QString defaultTitle(Kind kind);
};

} // namespace qv
