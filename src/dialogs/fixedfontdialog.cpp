/*
 * Lets the user pick a monospaced family, a point size within kMinSize..kMaxSize and bold or
 * italic, previewing the choice on a sample label. setCurrentFont loads the controls from a font
 * and currentFont builds a new font from them. Every control change calls updateSample, which
 * applies currentFont() to the label, so the preview always shows what OK would return. getFont
 * wraps the sequence: load the given font, exec, and on OK copy the result back.
 */
#include "fixedfontdialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

FixedFontDialog::FixedFontDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FixedFontDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#font"));
    setWindowTitle(_("Select font"));
    m_family = new QFontComboBox(this);
    m_family->setObjectName(QStringLiteral("cbxFamily"));
    // Only monospaced families are listed and the box cannot be edited, so the family is always
    // one taken from the list.
    m_family->setFontFilters(QFontComboBox::MonospacedFonts);
    m_family->setEditable(false);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("speSize"));
    m_size->setRange(kMinSize, kMaxSize);
    m_size->setSuffix(QStringLiteral(" pt"));
    m_bold = new QCheckBox(_("Bold"), this);
    m_bold->setObjectName(QStringLiteral("cbBold"));
    m_italic = new QCheckBox(_("Italic"), this);
    m_italic->setObjectName(QStringLiteral("cbItalic"));
    m_sample = new QLabel(QStringLiteral("2024-05-17 10:15:02  *** AaBbYyZz 0123456789"), this);
    m_sample->setObjectName(QStringLiteral("lbSample"));
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setMinimumHeight(56);
    m_sample->setAlignment(Qt::AlignCenter);

    auto *form = new QFormLayout;
    form->addRow(_("Font:"), m_family);
    form->addRow(_("Size:"), m_size);
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addStretch();
    form->addRow(_("Style:"), styles);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sample);
    layout->addWidget(buttons);

    connect(m_family, &QFontComboBox::currentFontChanged, this, &FixedFontDialog::updateSample);
    // valueChanged passes an int that updateSample does not take; Qt allows a slot with fewer
    // arguments than the signal.
    connect(m_size, &QSpinBox::valueChanged, this, &FixedFontDialog::updateSample);
    connect(m_bold, &QCheckBox::toggled, this, &FixedFontDialog::updateSample);
    connect(m_italic, &QCheckBox::toggled, this, &FixedFontDialog::updateSample);
}

void FixedFontDialog::setCurrentFont(const QFont &font)
{
    QFont family(font);
    family.setStyleHint(QFont::Monospace);
    m_family->setCurrentFont(family);
    // pointSize() is -1 for a font sized in pixels, which falls back to 10 points; other sizes are
    // clamped, e.g. 30 becomes 24 and 4 becomes 6.
    m_size->setValue(qBound(kMinSize, font.pointSize() > 0 ? font.pointSize() : 10, kMaxSize));
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    // Called directly because the setters above emit no change signal when a value is already
    // current, yet the sample must still show this font.
    updateSample();
}

QFont FixedFontDialog::currentFont() const
{
    // Built from the family name alone, so attributes of the loaded font other than size, bold and
    // italic are not carried into the result.
    QFont f(m_family->currentFont().family());
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(m_size->value());
    f.setBold(m_bold->isChecked());
    f.setItalic(m_italic->isChecked());
    return f;
}

void FixedFontDialog::updateSample()
{
    m_sample->setFont(currentFont());
}

bool FixedFontDialog::getFont(QWidget *parent, const QString &title, QFont *font)
{
    FixedFontDialog dialog(parent);
    // An empty title keeps the caption set by the constructor.
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // font must not be null; it is read before exec and written only on OK, so Cancel leaves it
    // untouched.
    dialog.setCurrentFont(*font);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *font = dialog.currentFont();
    return true;
}

} // namespace qv
