#pragma once

#include <QFont>

namespace qv {

// The settings files' font style bit set: bold 1, italic 2, underline 4, strike-out 8.
class FontStyle {
public:
    enum : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

    static int bitsOf(const QFont &font);
    static void apply(QFont *font, int bits);
    static QFont font(const QString &family, int pointSize, int bits);
};

} // namespace qv
