/*
 * Converts bytes to and from Ascii85 text and upper-case hexadecimal text. Ascii85 encoding packs
 * each group of up to four bytes big-endian into a 32-bit word and writes it as base-85 digits.
 * Decoding reverses this. On any malformed input both decoders return false and leave *bytes
 * unchanged, because the result is built in a local array and assigned only at the end.
 */
#include "ascii85.h"

namespace qv {

QString Ascii85Encode(const QByteArray &bytes)
{
    QString text;
    // Reserves the largest possible size: five digits for each started group of four bytes.
    text.reserve((bytes.size() + 3) / 4 * 5);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype pos = 0; pos < size; pos += 4) {
        const int n = int(qMin<qsizetype>(4, size - pos));
        quint32 word = 0;
        // A short final group is padded on the right with zero bytes: the single byte 0x41 gives
        // the word 0x41000000.
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (i < n ? data[pos + i] : 0);
        // Only a full group of zero bytes becomes "z". A short final group of zeros is written as
        // digits, so one zero byte becomes "!!".
        if (n == 4 && word == 0) {
            text.append(QLatin1Char('z'));
            continue;
        }
        char digits[5];
        // The digits are produced most significant first. Only the first n + 1 are appended,
        // because the remaining ones encode only the padding.
        for (int i = 4; i >= 0; --i) {
            digits[i] = char(word % 85 + 33);
            word /= 85;
        }
        text.append(QLatin1String(digits, n + 1));
    }
    return text;
}

bool Ascii85Decode(const QString &text, QByteArray *bytes)
{
    QByteArray out;
    out.reserve(text.size() / 5 * 4 + 4);
    quint64 word = 0;
    int count = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'z') {
            if (count != 0)
                return false;
            out.append(4, '\0');
            continue;
        }
        if (c < u'!' || c > u'u')
            return false;
        // The word is 64-bit, so five digits as large as "uuuuu" (85^5 - 1) cannot overflow before
        // the range check.
        word = word * 85 + (c - 33);
        if (++count == 5) {
            if (word > 0xFFFFFFFFull)
                return false;
            for (int shift = 24; shift >= 0; shift -= 8)
                out.append(char((word >> shift) & 0xFF));
            word = 0;
            count = 0;
        }
    }
    // A single leftover digit cannot encode even one byte.
    if (count == 1)
        return false;
    // Decoding two digits, for example, appends three "u" digits and keeps only the word's top
    // byte, which reverses the zero padding used in encoding.
    if (count > 1) {
        // The missing digits count as "u" (84), which rounds the group up to its true value.
        for (int i = count; i < 5; ++i)
            word = word * 85 + 84;
        if (word > 0xFFFFFFFFull)
            return false;
        for (int i = 0; i < count - 1; ++i)
            out.append(char((word >> (24 - 8 * i)) & 0xFF));
    }
    *bytes = out;
    return true;
}

QString HexEncode(const QByteArray &bytes)
{
    // toHex gives lower-case digits, which toUpper turns into the stored upper-case form.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool HexDecode(const QString &text, QByteArray *bytes)
{
    // An odd length is rejected before any character is parsed; hexadecimal digits of either case
    // are accepted.
    if (text.size() % 2 != 0)
        return false;
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char16_t c = text.at(i + k).unicode();
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        out.append(char(value));
    }
    *bytes = out;
    return true;
}

} // namespace qv
