/*
 * Installs an application-wide event filter for one window that takes unmodified F1 and F11
 * presses aimed at any widget of that window. F1 opens the window's help topic through ShowHelp;
 * F11 shows hintOf() for the focused control in an information box from the dialog layer. install
 * keeps a single HelpKeys as direct child of the window, reusing it and only changing its topic on
 * later calls. Being parented to the window, the object is destroyed with it.
 */
#include "helpkeys.h"

#include "foundation/dialoglayer.h"
#include "foundation/help.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace qv {
namespace {

// "&Save" -> "Save", "A && B" -> "A & B".
QString withoutMnemonic(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // A doubled ampersand keeps one and skips the second; a single one, including a
            // trailing one, is dropped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        result.append(text.at(i));
    }
    return result;
}

// Looks for a label anywhere in the same window whose buddy is this control and whose text is not
// empty; the first one found wins.
const QLabel *labelOf(const QWidget *control)
{
    const QWidget *window = control->window();
    const auto labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() == control && !label->text().isEmpty())
            return label;
    }
    return nullptr;
}

} // namespace

HelpKeys::HelpKeys(QWidget *window, const QString &helpTopic)
    : QObject(window), m_window(window), m_topic(helpTopic)
{
    // The keys must reach the window whichever control has the focus, and before that
    // control can use them.
    qApp->installEventFilter(this);
}

HelpKeys *HelpKeys::install(QWidget *window, const QString &helpTopic)
{
    // Reusing the existing child keeps a second filter from handling the same key press twice.
    if (auto *existing = window->findChild<HelpKeys *>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setHelpTopic(helpTopic);
        return existing;
    }
    return new HelpKeys(window, helpTopic);
}

QString HelpKeys::hintOf(const QWidget *control)
{
    if (!control)
        return {};
    if (qobject_cast<const QRadioButton *>(control)) {
        // The search stops at the window, so a group box in a parent window is never used; a radio
        // button outside any group box falls through to the label and tooltip rules.
        for (const QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (const auto *group = qobject_cast<const QGroupBox *>(w))
                return withoutMnemonic(group->title());
        }
    }
    if (const QLabel *label = labelOf(control))
        return control->toolTip().isEmpty() ? withoutMnemonic(label->text()) : control->toolTip();
    return control->toolTip();
}

bool HelpKeys::showHint(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    const QString hint = hintOf(focus);
    // No focused control, or a control with no hint, shows nothing and returns false.
    if (hint.isEmpty())
        return false;
    Dialogs()->message(DialogLayer::Information, window->windowTitle(), hint, DialogLayer::Ok,
                       DialogLayer::ResultOk);
    return true;
}

bool HelpKeys::eventFilter(QObject *watched, QEvent *event)
{
    // m_window is a QPointer, so once the window is gone every event passes through.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Shift, Ctrl or Alt combinations are left to the controls; only a plain or keypad-flagged
    // press is taken.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    const bool f1 = key->key() == Qt::Key_F1 && !m_topic.isEmpty();
    // With an empty topic F1 is not taken, so the controls still receive it; keys aimed at other
    // windows are passed on too.
    if ((!f1 && key->key() != Qt::Key_F11) || static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    // Repeats are swallowed without acting, so holding the key opens one help page or one box.
    if (key->isAutoRepeat())
        return true;
    if (f1)
        ShowHelp(m_topic);
    else
        showHint(m_window);
    return true;
}

} // namespace qv
