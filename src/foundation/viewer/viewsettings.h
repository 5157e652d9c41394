#pragma once

#include <QRect>
#include <QString>

namespace qv {

// The viewer's window place and font, kept in section "View" of a settings file:
// Top, Left, Height, Width, FontName, FontSize, FontStyle (bold 1, italic 2,
// underline 4, strike-out 8).
struct ViewSettings {
    QRect geometry; // invalid: the file held no usable place
    QString fontName;
    int fontSize = 0;
    int fontStyle = 0;

    // Reads the section; false when the file does not exist.
    bool load(const QString &iniName);
    // Updates the section in place, keeping everything else in the file; only an existing
    // file is written. False with `error` set when writing failed.
    bool save(const QString &iniName, QString *error = nullptr) const;
};

} // namespace qv
