#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace qv {

// F1 and F11 for one window, taken before its controls see them: F1 opens the window's
// help topic, F11 shows the hint of the focused control in an information box.
class HelpKeys : public QObject {
    Q_OBJECT
public:
    // Lives as long as `window`. An empty topic leaves F1 to the controls.
    static HelpKeys *install(QWidget *window, const QString &helpTopic);

    QString helpTopic() const { return m_topic; }
    void setHelpTopic(const QString &topic) { m_topic = topic; }

    // What F11 tells about a control: the caption of the radio group holding it; for a
    // field with a label, its own hint or else the label; otherwise its hint (may be empty).
    static QString hintOf(const QWidget *control);
    // Shows hintOf() of the window's focused control, titled with the window's caption;
    // false when there is nothing to show.
    static bool showHint(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HelpKeys(QWidget *window, const QString &helpTopic);

    QPointer<QWidget> m_window;
    QString m_topic;
};

} // namespace qv
