#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

// Turns the bytes of a text file into text the way the viewer shows it: a byte-order
// mark decides, else the chosen code page, else UTF-8 when the bytes are valid UTF-8 and
// Windows-1252 (the suite's ANSI code page) otherwise. Zero bytes are dropped; in UTF-16
// and UTF-32 text the zero characters are, so the text itself survives.
class CodePageDecoder {
public:
    enum Bom { bomNone, bomUtf8, bomUtf16LE, bomUtf16BE, bomUtf32LE, bomUtf32BE };
    enum : int { cpAutomatic = 0, cpAnsi = 1252, cpUtf8 = 65001, cpUtf16LE = 1200, cpUtf16BE = 1201 };

    struct Result {
        QString text;
        int codePage = cpAutomatic; // the code page actually used
        Bom bom = bomNone;
        bool failed = false; // the chosen code page could not decode the bytes
    };

    // Code pages offered to the user, after "Automatic" (which is 0).
    static QList<int> codePages();
    static QString caption(int codePage);
    static bool isKnown(int codePage);

    static Bom bomOf(const QByteArray &data);
    static Result decode(const QByteArray &data, int codePage);
    // Bytes for saving text in a code page, with the byte-order mark given.
    static QByteArray encode(const QString &text, int codePage, Bom bom);

private:
    static QByteArray icuName(int codePage);
};

} // namespace qv
