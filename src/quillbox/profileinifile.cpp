/*
 * Keeps an INI file as a list of lines, each holding its own terminator, so that edits touch only
 * the lines they change. loadBytes picks the encoding and splits the text into lines. Lookups scan
 * those lines for headers and entries, matching names without regard to letter case, and setValue
 * edits or inserts lines. toBytes joins the lines back with the stored encoding and byte-order
 * mark, and save writes them through QSaveFile. load or loadBytes must come first, since every
 * other method works on the lines they produce.
 */
#include "profileinifile.h"

#include "foundation/ansicodepage.h"
#include "foundation/translate.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QString trimmed(const QString &text)
{
    // Every character at or below U+0020 counts as blank, control characters included, which
    // differs from QString::trimmed and its Unicode whitespace rules.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool isHeader(const QString &line, QString *name = nullptr)
{
    const QString t = trimmed(line);
    // The line needs at least "[]"; a line of just "[]" yields an empty name.
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = trimmed(t.mid(1, t.size() - 2));
    return true;
}

// "name=value" (not a comment); the trimmed name.
bool isEntry(const QString &line, QString *name = nullptr, QString *value = nullptr)
{
    const QString t = trimmed(line);
    // Only ';' starts a comment, and header lines such as "[a=b]" are never entries.
    if (t.startsWith(QLatin1Char(';')) || isHeader(t))
        return false;
    // The first '=' splits the line, so "Path=a=b" gives the name "Path" and the value "a=b".
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (name)
        *name = trimmed(t.left(eq));
    if (value)
        *value = trimmed(t.mid(eq + 1));
    return true;
}

QString decode(const QByteArray &bytes, QStringConverter::Encoding encoding, bool *ok = nullptr)
{
    // Stateless decoding treats the whole array as one piece; hasError reports invalid sequences,
    // which lets loadBytes tell UTF-8 from ANSI.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

} // namespace

void ProfileIniFile::loadBytes(const QByteArray &bytes, const Encoding *fallback)
{
    QString text;
    // m_bom starts true and is cleared only in the branch without a mark.
    m_bom = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = enUtf8;
        text = decode(bytes.mid(3), QStringConverter::Utf8);
    } else if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = enUtf16LE;
        text = decode(bytes.mid(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith("\xFE\xFF")) {
        m_encoding = enUtf16BE;
        text = decode(bytes.mid(2), QStringConverter::Utf16BE);
    } else {
        m_bom = false;
        bool utf8 = false;
        const QString asUtf8 = decode(bytes, QStringConverter::Utf8, &utf8);
        // A given fallback wins even over valid UTF-8; without one, a lone byte 0xE9 between ASCII
        // letters is invalid UTF-8 and selects ANSI.
        m_encoding = fallback ? *fallback : utf8 ? enUtf8 : enAnsi;
        switch (m_encoding) {
        case enAnsi:
            text = qv::AnsiToString(bytes);
            break;
        case enUtf8:
            text = asUtf8;
            break;
        case enUtf16LE:
            text = decode(bytes, QStringConverter::Utf16LE);
            break;
        case enUtf16BE:
            text = decode(bytes, QStringConverter::Utf16BE);
            break;
        }
    }

    m_lines.clear();
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Splits at "\r\n", "\r" or "\n" and keeps each terminator with its line: "a\r\nb" gives
    // {"a","\r\n"} and {"b",""}, and an empty text gives no lines.
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        Line line;
        line.text = text.mid(pos, end - pos);
        if (end < size) {
            const bool crlf =
                text.at(end) == QLatin1Char('\r') && end + 1 < size && text.at(end + 1) == QLatin1Char('\n');
            line.eol = text.mid(end, crlf ? 2 : 1);
            end += line.eol.size();
        }
        m_lines.append(line);
        pos = end;
    }
}

bool ProfileIniFile::load(const QString &fileName, QString *error, const Encoding *fallback)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        // A failed load leaves no lines, so later lookups return their defaults; the encoding and
        // mark keep their earlier values.
        m_lines.clear();
        return false;
    }
    loadBytes(file.readAll(), fallback);
    return true;
}

QStringList ProfileIniFile::sections() const
{
    QStringList result;
    QString name;
    for (const Line &line : m_lines)
        if (isHeader(line.text, &name))
            result.append(name);
    return result;
}

int ProfileIniFile::sectionLine(const QString &section) const
{
    QString name;
    // Only the first header with that name is returned, so a later section of the same name is
    // ignored by every lookup and by setValue.
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines.at(i).text, &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ProfileIniFile::keyLine(int header, const QString &key) const
{
    QString name;
    // The scan stops at the next header, so a key is found only within its own section.
    for (int i = header + 1; i < m_lines.size() && !isHeader(m_lines.at(i).text); ++i)
        if (isEntry(m_lines.at(i).text, &name) && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ProfileIniFile::sectionExists(const QString &section) const
{
    return sectionLine(section) >= 0;
}

bool ProfileIniFile::valueExists(const QString &section, const QString &key) const
{
    const int header = sectionLine(section);
    return header >= 0 && keyLine(header, key) >= 0;
}

QString ProfileIniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = sectionLine(section);
    const int at = header >= 0 ? keyLine(header, key) : -1;
    if (at < 0)
        return defaultValue;
    QString value;
    // Parses the line again to return the trimmed value after the first '='.
    isEntry(m_lines.at(at).text, nullptr, &value);
    return value;
}

bool ProfileIniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    bool ok = false;
    // Example: "1" or "-2" give true, "0" gives false, and "yes" or an empty value give the
    // default.
    const int number = value(section, key).toInt(&ok);
    return ok ? number != 0 : defaultValue;
}

QString ProfileIniFile::defaultEol() const
{
    for (const Line &line : m_lines)
        if (!line.eol.isEmpty())
            return line.eol;
    // The first terminator present decides the style; a file with none gets "\n".
    return QStringLiteral("\n");
}

void ProfileIniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // CR and LF become blanks, so a value can never split into further lines.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString eol = defaultEol();
    int header = sectionLine(section);
    if (header < 0) {
        // Before a new section, an unterminated last line gets a terminator, and one blank
        // separator line is added unless the last line is already blank.
        if (!m_lines.isEmpty()) {
            if (m_lines.last().eol.isEmpty())
                m_lines.last().eol = eol;
            if (!trimmed(m_lines.last().text).isEmpty())
                m_lines.append(Line{QString(), eol});
        }
        m_lines.append(Line{QLatin1Char('[') + section + QLatin1Char(']'), eol});
        m_lines.append(Line{key + QLatin1Char('=') + clean, eol});
        return;
    }
    const int at = keyLine(header, key);
    if (at >= 0) {
        // The name keeps its spelling and any blanks around it.
        QString &text = m_lines[at].text;
        // Everything up to and including the first '=' stays, so "Path = old" becomes "Path =new".
        text = text.left(text.indexOf(QLatin1Char('=')) + 1) + clean;
        return;
    }
    // After the section's last non-blank line, before the blank line that separates sections.
    int last = header;
    // For an empty section, last stays at the header, so the new key follows the header directly.
    for (int i = header + 1; i < m_lines.size() && !isHeader(m_lines.at(i).text); ++i)
        if (!trimmed(m_lines.at(i).text).isEmpty())
            last = i;
    Line added{key + QLatin1Char('=') + clean, m_lines.at(last).eol};
    // When the section's last line is also the file's unterminated last line, that line gets a
    // terminator and the new line becomes the unterminated end, so the file keeps its
    // final-newline state.
    if (added.eol.isEmpty()) {
        m_lines[last].eol = eol;
        added.eol = QString();
    }
    m_lines.insert(last + 1, added);
}

bool ProfileIniFile::toBytes(QByteArray *bytes, QString *error) const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.eol;
    QByteArray out;
    switch (m_encoding) {
    case enAnsi:
        out = qv::StringToAnsi(text);
        // Round-trip check: a character the code page cannot hold comes back different, so the
        // save is refused instead of writing altered text.
        if (qv::AnsiToString(out) != text) {
            if (error)
                *error = _("The file's encoding (Windows-1252) has no form for a character of the new text.");
            return false;
        }
        break;
    case enUtf8: {
        QStringEncoder encoder(QStringConverter::Utf8);
        // The byte-order mark is written again only when the loaded file had one.
        out = (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + QByteArray(encoder.encode(text));
        break;
    }
    case enUtf16LE: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        out = (m_bom ? QByteArray("\xFF\xFE") : QByteArray()) + QByteArray(encoder.encode(text));
        break;
    }
    case enUtf16BE: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        out = (m_bom ? QByteArray("\xFE\xFF") : QByteArray()) + QByteArray(encoder.encode(text));
        break;
    }
    }
    *bytes = out;
    return true;
}

bool ProfileIniFile::save(const QString &fileName, QString *error) const
{
    QByteArray bytes;
    if (!toBytes(&bytes, error))
        return false;
    // A crash while writing must never leave Thunderbird without its registry.
    QSaveFile file(fileName);
    // commit replaces the target only after every byte is written; a failed open or a short write
    // leaves the old file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
