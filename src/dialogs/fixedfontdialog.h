#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

namespace qv {

// Chooses a fixed-pitch font of 6 to 24 points, with its style. Controls: cbxFamily,
// speSize, cbBold, cbItalic, lbSample.
class FixedFontDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 24;

    explicit FixedFontDialog(QWidget *parent = nullptr);

    void setCurrentFont(const QFont &font);
    QFont currentFont() const;

    // Returns true and the chosen font on OK.
    static bool getFont(QWidget *parent, const QString &title, QFont *font);

private:
    void updateSample();

    QFontComboBox *m_family;
    QSpinBox *m_size;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QLabel *m_sample;
};

} // namespace qv
