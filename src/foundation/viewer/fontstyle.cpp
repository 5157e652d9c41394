/*
 * Converts between a QFont's bold, italic, underline and strike-out flags and the settings files'
 * style bit set, and builds a monospace-hinted font from a family, a size and such bits.
 */
#include "fontstyle.h"

namespace qv {

int FontStyle::bitsOf(const QFont &font)
{
    int bits = 0;
    if (font.bold())
        bits |= fsBold;
    if (font.italic())
        bits |= fsItalic;
    if (font.underline())
        bits |= fsUnderline;
    if (font.strikeOut())
        bits |= fsStrikeOut;
    return bits;
}

void FontStyle::apply(QFont *font, int bits)
{
    // Every flag is set from its bit, so a clear bit also clears that flag on the font; bits above
    // 8 are ignored.
    font->setBold(bits & fsBold);
    font->setItalic(bits & fsItalic);
    font->setUnderline(bits & fsUnderline);
    font->setStrikeOut(bits & fsStrikeOut);
}

QFont FontStyle::font(const QString &family, int pointSize, int bits)
{
    QFont f(family);
    f.setStyleHint(QFont::Monospace);
    // A point size of 0 or below keeps the font's default size.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    apply(&f, bits);
    return f;
}

} // namespace qv
