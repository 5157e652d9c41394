/*
 * Turns message texts into the bytes a MIME message carries: header lines folded near column 78,
 * non-ASCII words as base64 UTF-8 encoded words, display names quoted when they hold specials,
 * file-name parameters as quoted strings or percent-encoded UTF-8, and bodies as quoted-printable
 * with CRLF line ends. UnstructuredHeader, Parameter and display names first go through
 * CleanHeaderValue, so CR and LF never reach a header from them. The helpers isPlainPrintable,
 * encodedWords and fold are shared by UnstructuredHeader, AddressHeader and displayName. No
 * function keeps state.
 */
#include "mimetext.h"

#include <QStringList>

namespace MimeText {

namespace {

// Column past which fold starts a continuation line; a single token longer than this is still
// written whole on its own line.
constexpr int kFoldAt = 78;
// UTF-8 bytes per encoded word: "=?UTF-8?B?" + 60 + "?=" stays within 75 characters.
constexpr int kWordBytes = 45;

// True only for characters 0x20 to 0x7e, so a blank counts as printable but a tab does not; an
// empty string is plain.
bool isPlainPrintable(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Words of UTF-8 text, never splitting a character.
QList<QByteArray> encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    const QByteArray utf8 = text.toUtf8();
    qsizetype i = 0;
    while (i < utf8.size()) {
        // toUtf8 yields well-formed sequences, so i always lands on a lead byte and the length
        // comes from that byte alone.
        qsizetype len = 1;
        const uchar lead = uchar(utf8[i]);
        if (lead >= 0xf0)
            len = 4;
        else if (lead >= 0xe0)
            len = 3;
        else if (lead >= 0xc0)
            len = 2;
        // A new word starts once the next whole character would pass 45 bytes; 45 bytes encode to
        // exactly 60 base64 characters. Example: 16 three-byte characters give one word of 15
        // characters (45 bytes) and one of 1.
        if (chunk.size() + len > kWordBytes) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += utf8.mid(i, len);
        i += len;
    }
    // An empty text gives no words at all.
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words;
}

// Joins tokens with blanks, starting a continuation line before a token that would pass the
// fold column. Empty tokens (from runs of blanks) are kept so the text unfolds unchanged.
QByteArray fold(const QByteArray &name, const QList<QByteArray> &tokens, const QByteArray &separator = " ")
{
    QByteArray out = name + ':';
    qsizetype lineLen = out.size();
    bool first = true;
    for (const QByteArray &t : tokens) {
        const QByteArray sep = first ? QByteArray(" ") : separator;
        // Never folds before the first token or before an empty one, so each line carries at least
        // one real token and a run of blanks stays on one line. Example: "Subject:" starts at 8
        // columns.
        if (!first && !t.isEmpty() && lineLen + sep.size() + t.size() > kFoldAt) {
            // Fold: the separator's last blank begins the continuation line.
            out += sep.chopped(1) + "\r\n ";
            // With the default separator the chopped part is empty, so the line ends right after
            // the previous token; the continuation's leading blank is column 1.
            lineLen = 1;
        } else {
            out += sep;
            lineLen += sep.size();
        }
        out += t;
        lineLen += t.size();
        first = false;
    }
    return out + "\r\n";
}

QByteArray displayName(const QString &name)
{
    // A name that is empty after cleaning yields no display name, and AddressHeader then writes
    // the bare address.
    const QString clean = CleanHeaderValue(name).trimmed();
    if (clean.isEmpty())
        return QByteArray();
    // Text that is not plain, or that already holds "=?", is encoded whole, so a reader cannot
    // decode a literal "=?" in the name as an encoded word.
    if (!isPlainPrintable(clean) || clean.contains(QStringLiteral("=?")))
        return encodedWords(clean).join(' ');
    // Any one of these characters would let the name parse as address syntax, so it forces a
    // quoted string with backslash escapes.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (QChar c : clean)
        quote = quote || specials.contains(c);
    if (!quote)
        return clean.toLatin1();
    QByteArray q = clean.toLatin1();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

} // namespace

bool IsValidAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    static const QString refused = QStringLiteral("<>,;()\"\\");
    for (QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || refused.contains(c))
            return false;
    return true;
}

bool IsValidHeaderName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == u':')
            return false;
    return true;
}

// CR and LF are removed, not replaced: "a\r\nb" becomes "ab", while a tab becomes a blank. The
// result never holds a line break, so a value cannot add a header line.
QString CleanHeaderValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\r' || c == u'\n')
            continue;
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u' ') : c;
    }
    return out;
}

QByteArray UnstructuredHeader(const QByteArray &name, const QString &value)
{
    // Plain words stay readable; each run of other words becomes encoded words, so an address
    // in the value ("Jürgen <j@example.org>") stays outside them.
    const QStringList parts = CleanHeaderValue(value).split(u' ');
    // Words of 900 characters or more count as not plain, so they are cut into encoded words
    // instead of filling one overlong line.
    auto plain = [](const QString &word) {
        return isPlainPrintable(word) && !word.contains(QStringLiteral("=?")) && word.size() < 900;
    };
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < parts.size();) {
        if (plain(parts[i])) {
            tokens.append(parts[i++].toLatin1());
            continue;
        }
        // Consecutive non-plain words and the blanks between them go into one encoded sequence; an
        // empty part (from a double blank) ends the run. Example: "Grüße an Jürgen" gives an
        // encoded word, "an", and another encoded word.
        QStringList run{parts[i++]};
        while (i < parts.size() && !parts[i].isEmpty() && !plain(parts[i]))
            run.append(parts[i++]);
        tokens += encodedWords(run.join(u' '));
    }
    return fold(name, tokens);
}

QByteArray AddressHeader(const QByteArray &name, const TMailAddresses &addresses)
{
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // The display name is split at its blanks so fold can break between its words; fold
        // rejoins them with single blanks.
        const QByteArray display = displayName(addresses[i].Name);
        QList<QByteArray> words = display.isEmpty() ? QList<QByteArray>() : display.split(' ');
        words.append(display.isEmpty() ? addresses[i].Address.toLatin1()
                                       : '<' + addresses[i].Address.toLatin1() + '>');
        // Every address but the last gets a comma on its final word. Example: "a@x" and ("B",
        // "b@y") give the tokens "a@x,", "B" and "<b@y>".
        if (i + 1 < addresses.size())
            words.last() += ',';
        tokens += words;
    }
    return fold(name, tokens);
}

QByteArray Parameter(const QByteArray &name, const QString &value)
{
    const QString clean = CleanHeaderValue(value);
    // Plain text is quoted with backslash escapes; other text uses the RFC 2231 form, so "é.txt"
    // gives ` filename*=utf-8''%C3%A9.txt`.
    if (isPlainPrintable(clean)) {
        QByteArray q = clean.toLatin1();
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return ' ' + name + "=\"" + q + '"';
    }
    return ' ' + name + "*=utf-8''" + clean.toUtf8().toPercentEncoding();
}

QByteArray QuotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3 / 2 + 16);
    qsizetype start = 0;
    while (start < text.size()) {
        // Each CRLF-ended input line is encoded on its own; text after the last CRLF is a final
        // line, and every output line ends with CRLF.
        qsizetype end = text.indexOf("\r\n", start);
        const qsizetype next = end < 0 ? text.size() : end + 2;
        if (end < 0)
            end = text.size();
        int col = 0;
        for (qsizetype i = start; i < end; ++i) {
            const uchar c = uchar(text[i]);
            const bool last = i + 1 == end;
            char enc[3];
            int n;
            // A blank or tab stays literal except as the last character of a line, where trailing
            // white space could be lost; "=", a lone CR or LF and any byte outside 33..126 become
            // =XX.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                enc[0] = char(c);
                n = 1;
            } else {
                enc[0] = '=';
                enc[1] = hex[c >> 4];
                enc[2] = hex[c & 15];
                n = 3;
            }
            // Soft line break so no line passes 76 characters (the "=" included).
            if (col + n > (last ? 76 : 75)) {
                // Example: with 74 columns used, a non-last "=C3" would reach 77 > 75, so the line
                // breaks first; a last literal character at column 75 still fits, since 76 is
                // allowed there.
                out += "=\r\n";
                col = 0;
            }
            out.append(enc, n);
            col += n;
        }
        out += "\r\n";
        start = next;
    }
    return out;
}

QString NormalizeLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return QString();
    // Elements may themselves hold CRLF, CR or LF; all become LF, then CRLF, so ["a\r\nb", "c"]
    // gives "a\r\nb\r\nc\r\n". A list holding one empty line gives a single CRLF, unlike an empty
    // list.
    QString text = lines.join(u'\n');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    return text;
}

} // namespace MimeText
