/*
 * Converts between bytes and text for the viewer's code-page choices, keyed by Windows code page
 * numbers. A fixed table maps each offered number to a converter name and a caption. decode first
 * honours a byte-order mark, then a requested code page, then UTF-8, and finally Windows-1252. It
 * reports the code page it used and whether the requested one failed. encode writes the mark asked
 * for, then the text in the matching encoding, and falls back to UTF-8 when the converter name is
 * unknown.
 */
#include "codepagedecoder.h"

#include "foundation/translate.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace qv {
namespace {

struct Entry {
    int codePage;
    const char *name;
    const char *caption;
};

// Windows code page numbers, so stored choices mean the same as on Windows.
const Entry kEntries[] = {
    {CodePageDecoder::cpUtf8, "UTF-8", "UTF-8"},
    {CodePageDecoder::cpUtf16LE, "UTF-16LE", "UTF-16 (little endian)"},
    {CodePageDecoder::cpUtf16BE, "UTF-16BE", "UTF-16 (big endian)"},
    {1252, "windows-1252", "Windows-1252 (Western European)"},
    {1250, "windows-1250", "Windows-1250 (Central European)"},
    {1251, "windows-1251", "Windows-1251 (Cyrillic)"},
    {1253, "windows-1253", "Windows-1253 (Greek)"},
    {1254, "windows-1254", "Windows-1254 (Turkish)"},
    {28591, "ISO-8859-1", "ISO-8859-1 (Latin 1)"},
    {28605, "ISO-8859-15", "ISO-8859-15 (Latin 9)"},
    {850, "IBM850", "DOS 850 (Western European)"},
    {437, "IBM437", "DOS 437 (United States)"},
};

// Linear search over the table; null for any number not listed.
const Entry *entryOf(int codePage)
{
    for (const Entry &e : kEntries)
        if (e.codePage == codePage)
            return &e;
    return nullptr;
}

// The number of mark bytes to skip once bomOf has found one.
int bomLength(CodePageDecoder::Bom bom)
{
    switch (bom) {
    case CodePageDecoder::bomUtf8:
        return 3;
    case CodePageDecoder::bomUtf16LE:
    case CodePageDecoder::bomUtf16BE:
        return 2;
    case CodePageDecoder::bomUtf32LE:
    case CodePageDecoder::bomUtf32BE:
        return 4;
    case CodePageDecoder::bomNone:
        break;
    }
    return 0;
}

// Zero bytes are rare: the common case only looks, and a large log is not copied.
QString withoutZeroChars(QString text)
{
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    return text;
}

// std::remove compacts the non-zero bytes to the front and truncate cuts off the rest, so text
// with embedded NULs still decodes as one string.
QByteArray withoutZeroBytes(QByteArray data)
{
    if (!data.contains('\0'))
        return data;
    data.truncate(std::remove(data.begin(), data.end(), '\0') - data.begin());
    return data;
}

bool decodeWith(const QByteArray &name, const QByteArray &data, QString *text)
{
    // Stateless: each call converts the whole buffer on its own. An unknown converter name returns
    // false and leaves *text untouched.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(data);
    // Invalid sequences still produce text; false only reports that some occurred.
    return !decoder.hasError();
}

} // namespace

QList<int> CodePageDecoder::codePages()
{
    QList<int> list;
    for (const Entry &e : kEntries)
        list.append(e.codePage);
    return list;
}

QString CodePageDecoder::caption(int codePage)
{
    if (codePage == cpAutomatic)
        return _("Automatic");
    const Entry *e = entryOf(codePage);
    return e ? QString::fromLatin1(e->caption) : QStringLiteral("CP %1").arg(codePage);
}

bool CodePageDecoder::isKnown(int codePage)
{
    return codePage == cpAutomatic || entryOf(codePage);
}

QByteArray CodePageDecoder::icuName(int codePage)
{
    const Entry *e = entryOf(codePage);
    // Other numbers are tried as "windows-N", which ICU knows for the Windows code pages.
    return e ? QByteArray(e->name) : QByteArray("windows-") + QByteArray::number(codePage);
}

CodePageDecoder::Bom CodePageDecoder::bomOf(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return bomUtf8;
    // The UTF-32LE mark begins with the UTF-16LE one, so it must be tested first, or FF FE 00 00
    // would be read as UTF-16LE.
    if (data.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return bomUtf32LE;
    if (data.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return bomUtf32BE;
    if (data.startsWith("\xFF\xFE"))
        return bomUtf16LE;
    if (data.startsWith("\xFE\xFF"))
        return bomUtf16BE;
    return bomNone;
}

CodePageDecoder::Result CodePageDecoder::decode(const QByteArray &data, int codePage)
{
    Result r;
    r.bom = bomOf(data);
    // The body is used only when a mark was found; without one the data is decoded whole further
    // down.
    const QByteArray body = r.bom == bomNone ? QByteArray() : data.mid(bomLength(r.bom));
    switch (r.bom) {
    case bomUtf8:
        r.codePage = cpUtf8;
        r.text = QString::fromUtf8(withoutZeroBytes(body));
        return r;
    case bomUtf16LE:
    case bomUtf16BE:
        r.codePage = r.bom == bomUtf16LE ? cpUtf16LE : cpUtf16BE;
        // A decoding error is ignored here: the mark decides the encoding, and whatever text came
        // out is kept.
        decodeWith(r.bom == bomUtf16LE ? "UTF-16LE" : "UTF-16BE", body, &r.text);
        r.text = withoutZeroChars(r.text);
        return r;
    case bomUtf32LE:
    case bomUtf32BE:
        // UTF-32 has no entry in the table, so the result reports automatic.
        r.codePage = cpAutomatic;
        decodeWith(r.bom == bomUtf32LE ? "UTF-32LE" : "UTF-32BE", body, &r.text);
        r.text = withoutZeroChars(r.text);
        return r;
    case bomNone:
        break;
    }

    if (codePage == cpUtf16LE || codePage == cpUtf16BE) {
        // Two-byte text needs its zero bytes until it is decoded.
        r.codePage = codePage;
        // An odd byte count also counts as failure, even when the converter reported no error.
        if (decodeWith(icuName(codePage), data, &r.text) && data.size() % 2 == 0) {
            r.text = withoutZeroChars(r.text);
            return r;
        }
        // failed skips both the requested-page and the UTF-8 attempts below, so a failed UTF-16
        // request goes straight to Windows-1252 and reports cpAnsi.
        r.failed = true;
    }
    const QByteArray bytes = withoutZeroBytes(data);
    // Only numbers of 1 or more are tried as a code page; lower values go on to the UTF-8 attempt.
    if (!r.failed && codePage >= 1) {
        r.codePage = codePage;
        if (decodeWith(icuName(codePage), bytes, &r.text))
            return r;
        r.failed = true;
    }
    if (!r.failed) {
        r.codePage = cpAutomatic;
        // Example: the bytes C3 A9 decode as "é" here. A lone E9 is invalid UTF-8 and ends as "é"
        // through Windows-1252, still reported as automatic.
        if (decodeWith("UTF-8", bytes, &r.text))
            return r;
    }
    // Any byte decodes in Windows-1252, so this is the fallback that always works.
    r.codePage = r.failed ? int(cpAnsi) : int(cpAutomatic);
    decodeWith("windows-1252", bytes, &r.text);
    return r;
}

QByteArray CodePageDecoder::encode(const QString &text, int codePage, Bom bom)
{
    QByteArray name;
    QByteArray out;
    switch (bom) {
    case bomUtf8:
        name = "UTF-8";
        out = "\xEF\xBB\xBF";
        break;
    case bomUtf16LE:
        name = "UTF-16LE";
        out = "\xFF\xFE";
        break;
    case bomUtf16BE:
        name = "UTF-16BE";
        out = "\xFE\xFF";
        break;
    case bomUtf32LE:
        name = "UTF-32LE";
        out = QByteArray("\xFF\xFE\x00\x00", 4);
        break;
    case bomUtf32BE:
        name = "UTF-32BE";
        out = QByteArray("\x00\x00\xFE\xFF", 4);
        break;
    case bomNone:
        // Without a mark the requested code page decides the encoding, and a value below 1 means
        // UTF-8.
        name = codePage >= 1 ? icuName(codePage) : QByteArray("UTF-8");
        break;
    }
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    // An unknown converter name falls back to UTF-8, so the text is still written.
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    // The encoded text follows the mark bytes, so the result starts with the mark whenever one was
    // asked for.
    out += QByteArray(encoder.encode(text));
    return out;
}

} // namespace qv
