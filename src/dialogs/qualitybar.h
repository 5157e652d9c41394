#pragma once

#include <QProgressBar>

namespace qv {

// The password quality meter: a gradient from red through yellow to green over the whole
// width, the part beyond the value covered with the window's background, and "n%" in the
// middle. Being a progress bar, value() and setValue() work as usual.
class QualityBar : public QProgressBar {
    Q_OBJECT
public:
    explicit QualityBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv
