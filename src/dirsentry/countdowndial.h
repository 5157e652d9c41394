#pragma once

#include <QColor>
#include <QWidget>

// The round countdown display: a white face whose coloured sector grows until
// the next periodic backup.
class CountdownDial : public QWidget {
    Q_OBJECT
public:
    explicit CountdownDial(QWidget *parent = nullptr);

    void SetRange(int maximum);
    void SetPosition(int position);
    void SetForeground(const QColor &colour);
    int Position() const { return m_position; }
    QColor Foreground() const { return m_foreground; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximum = 1;
    int m_position = 0;
    QColor m_foreground = QColor(0x00, 0x80, 0x00);
};
