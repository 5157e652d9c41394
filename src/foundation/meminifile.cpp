/*
 * Holds an INI file in memory as an ordered list of sections, each a list of normalized lines.
 * Loading reads the whole file, takes the encoding from its byte-order mark and parses the text
 * with SetText. Reads and writes then work only on that list, finding sections and keys regardless
 * of case through a key index each section builds on demand. UpdateFile writes everything back in
 * the loaded encoding by replacing the file whole, and m_modified tracks unsaved changes in
 * between.
 */
#include "meminifile.h"

#include "ansicodepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Blanks and every control character count as white space at either end of a line.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // DEL and other Unicode spaces are above 32 and so are kept.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// A line break inside a name or value would turn into extra lines (even a section header)
// when the file is read back, so it is stored as a blank.
QString singleLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString result = text;
    // CR LF is replaced first so it becomes one blank, not two: "a", CR LF, "b" gives "a b".
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString decode(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encode(QStringEncoder::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Optional sign, then decimal digits or "$" with hexadecimal digits. Hexadecimal texts wrap
// into the signed range as they do in files written by the suite's other programs
// ("$FFFFFFFF" is -1 for a 32-bit value); decimal ones must fit.
bool parseInteger(const QString &text, int bits, qint64 *value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // The largest unsigned magnitude for the width; hexadecimal digits may use all of it before
    // wrapping into the signed range.
    const quint64 limit = bits == 64 ? ~quint64(0) : quint64(0xFFFFFFFFu);
    quint64 magnitude = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        ++i;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text.at(i));
            // Rejecting once the magnitude exceeds limit/16 keeps the next shift from overflowing:
            // for 32 bits a ninth significant digit fails, while leading zeros never count.
            if (d < 0 || magnitude > (limit >> 4))
                return false;
            magnitude = (magnitude << 4) | quint64(d);
        }
        // Worked: "-$80000000" at 32 bits negates -2147483648 to 2147483648, and the final 32-bit
        // wrap brings it back to -2147483648.
        qint64 result = bits == 64 ? qint64(magnitude) : qint64(qint32(quint32(magnitude)));
        *value = negative ? qint64(0 - quint64(result)) : result;
        if (bits == 32)
            *value = qint32(quint32(quint64(*value)));
        return true;
    }
    // An empty text or a lone sign is no number.
    if (i == text.size())
        return false;
    // A negative number may reach one more than a positive one, so "-2147483648" fits 32 bits and
    // "2147483648" does not.
    const quint64 maxMagnitude = bits == 64 ? (negative ? quint64(1) << 63 : (quint64(1) << 63) - 1)
                                            : (negative ? quint64(1) << 31 : (quint64(1) << 31) - 1);
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < '0' || u > '9')
            return false;
        const quint64 d = u - '0';
        // Checked before multiplying so the magnitude never passes the limit: for "2147483648",
        // after 214748364 the bound (2147483647 - 8) / 10 = 214748363 rejects the last digit.
        if (magnitude > (maxMagnitude - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// "0x1F" means "$1F"; a bare "0x" stays as it is and does not convert.
QString hexMarker(const QString &text)
{
    if (text.size() > 2 && text.at(0) == QLatin1Char('0') &&
        (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        return QLatin1Char('$') + text.mid(2);
    return text;
}

} // namespace

TMemIniFile::TMemIniFile(const QString &fileName) : m_fileName(fileName)
{
    load();
}

void TMemIniFile::load()
{
    const QFileInfo info(m_fileName);
    // An empty name or missing file is no error: the object simply starts with no sections.
    if (m_fileName.isEmpty() || !info.exists())
        return;
    QFile file(m_fileName);
    if (info.isDir()) {
        m_loadError = QStringLiteral("Is a directory");
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports failure only through the device's error state, so that is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError) {
        m_loadError = file.errorString();
        return;
    }
    LoadFromBytes(bytes);
    // SetText marks the content modified; text just loaded from disk matches the file, so the flag
    // is cleared.
    m_modified = false;
}

void TMemIniFile::LoadFromBytes(const QByteArray &bytes)
{
    // The UTF-8 mark is tested first; bytes without any mark are read as the ANSI code page. The
    // encoding found here is the one UpdateFile writes back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = enUtf8;
        SetText(QString::fromUtf8(QByteArrayView(bytes).sliced(3)));
    } else if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = enUtf16LE;
        SetText(decode(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2)));
    } else if (bytes.startsWith("\xFE\xFF")) {
        m_encoding = enUtf16BE;
        SetText(decode(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2)));
    } else {
        m_encoding = enAnsi;
        SetText(qv::AnsiToString(bytes));
    }
}

void TMemIniFile::SetText(const QString &text)
{
    m_sections.clear();
    m_modified = true;
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // `<=` handles a last line that has no final break; a text ending in a break yields one more
    // empty line, which is skipped.
    while (pos <= size) {
        qsizetype end = pos;
        while (end < size && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = trimmed(text.mid(pos, end - pos));
        // CR LF counts as one break; a lone CR or LF also ends a line.
        if (end < size && text.at(end) == QLatin1Char('\r') && end + 1 < size &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        // Blank and ';' comment lines are dropped, not stored, so UpdateFile never writes them
        // back.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated name makes a second section; lookups only ever find the first.
            m_sections.append(Section(trimmed(line.mid(1, line.size() - 2))));
            // The pointer is renewed after every append to m_sections, and lines go into the
            // section's own list, so it never points at a moved element.
            current = &m_sections.last();
            continue;
        }
        // Lines before the first section header belong nowhere and are discarded.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            current->lines.append(trimmed(line.left(eq)) + QLatin1Char('=') + trimmed(line.mid(eq + 1)));
        else
            current->lines.append(line);
    }
}

QStringList TMemIniFile::GetLines() const
{
    QStringList lines;
    for (const Section &s : m_sections) {
        // Each section is written as its header, its lines, then an empty line, even when it has
        // no lines.
        lines.append(QLatin1Char('[') + s.name + QLatin1Char(']'));
        lines.append(s.lines);
        lines.append(QString());
    }
    return lines;
}

bool TMemIniFile::UpdateFile(QString *error)
{
    QString text;
    // Lines end in CR LF on every system, so the file ends with the empty line after the last
    // section and its break.
    for (const QString &line : GetLines())
        text += line + QLatin1String("\r\n");

    QByteArray bytes;
    switch (m_encoding) {
    case enUtf16LE:
        bytes = QByteArray("\xFF\xFE", 2) + encode(QStringEncoder::Utf16LE, text);
        break;
    case enUtf16BE:
        bytes = QByteArray("\xFE\xFF", 2) + encode(QStringEncoder::Utf16BE, text);
        break;
    case enUtf8:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case enAnsi:
        bytes = qv::StringToAnsi(text);
        break;
    }

    // Written beside the old file and renamed over it, so a crash or a full disk never
    // leaves a truncated settings file behind.
    // Unbuffered: a failing buffered write would only show in commit(), which then
    // reports success and puts an empty file in place.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        // m_modified stays set on failure, so the changes still count as unsaved.
        return false;
    }
    m_modified = false;
    return true;
}

int TMemIniFile::sectionIndex(const QString &name) const
{
    // The first match wins, so a later section with a repeated name is never reached.
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TMemIniFile::lineIndex(const Section &section, const QString &ident)
{
    // The index is filled on demand, even through a const Section, and kept until a change shifts
    // line positions.
    if (!section.keysValid) {
        section.keys.clear();
        // Walking backwards lets earlier lines overwrite later ones in the map, so for a repeated
        // key the first line is found; lines without '=' are not indexed.
        for (int i = section.lines.size() - 1; i >= 0; --i) {
            const QString &line = section.lines.at(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0)
                section.keys.insert(line.left(eq).toCaseFolded(), i); // the first line wins
        }
        section.keysValid = true;
    }
    // Case folding on both sides lets "WIDTH" find "Width=10"; a missing key gives -1.
    return section.keys.value(ident.toCaseFolded(), -1);
}

QString TMemIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const int s = sectionIndex(Section);
    if (s < 0)
        return Default;
    const QStringList &lines = m_sections.at(s).lines;
    const int l = lineIndex(m_sections.at(s), Ident);
    if (l < 0)
        return Default;
    // Everything after the first '=' is the value, so "Cmd=a=b" reads "a=b".
    return lines.at(l).mid(lines.at(l).indexOf(QLatin1Char('=')) + 1);
}

void TMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    const QString sectionName = singleLine(Section);
    const QString ident = singleLine(Ident);
    int s = sectionIndex(sectionName);
    if (s < 0) {
        m_sections.append(TMemIniFile::Section(sectionName));
        s = m_sections.size() - 1;
    }
    TMemIniFile::Section &section = m_sections[s];
    const int l = lineIndex(section, ident);
    if (l >= 0) {
        // Replaced in place; the key keeps the case it was first written in.
        const QString name = section.lines.at(l).left(section.lines.at(l).indexOf(QLatin1Char('=')));
        // With "Width=10" stored, WriteString(s, "WIDTH", "20") gives "Width=20".
        section.lines[l] = name + QLatin1Char('=') + singleLine(Value);
    } else {
        // lineIndex has just built the index, and the new line's index is the current line count,
        // so extending the index here needs no rebuild. Values are stored untrimmed, but the next
        // load trims them.
        section.keys.insert(ident.toCaseFolded(), section.lines.size());
        section.lines.append(ident + QLatin1Char('=') + singleLine(Value));
    }
    m_modified = true;
}

bool TMemIniFile::ParseInt64(const QString &text, qint64 *value)
{
    // hexMarker lets "0x1F" read as the same number as "$1F".
    return parseInteger(hexMarker(text), 64, value);
}

bool TMemIniFile::ParseInt32(const QString &text, int *value)
{
    qint64 v = 0;
    if (!parseInteger(hexMarker(text), 32, &v))
        return false;
    *value = int(v);
    return true;
}

int TMemIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    int value = 0;
    // A missing key reads as an empty text, which does not parse, so missing and malformed values
    // both give Default.
    return ParseInt32(ReadString(Section, Ident, QString()), &value) ? value : Default;
}

void TMemIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

qint64 TMemIniFile::ReadInt64(const QString &Section, const QString &Ident, qint64 Default) const
{
    qint64 value = 0;
    return ParseInt64(ReadString(Section, Ident, QString()), &value) ? value : Default;
}

void TMemIniFile::WriteInt64(const QString &Section, const QString &Ident, qint64 Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TMemIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Any nonzero integer reads as true, "2" or "$FF" alike; a text such as "yes" gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString &Section) const
{
    return sectionIndex(Section) >= 0;
}

bool TMemIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    const int s = sectionIndex(Section);
    return s >= 0 && lineIndex(m_sections.at(s), Ident) >= 0;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList TMemIniFile::ReadSection(const QString &Section) const
{
    QStringList keys;
    const int s = sectionIndex(Section);
    if (s < 0)
        return keys;
    for (const QString &line : m_sections.at(s).lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            keys.append(line.left(eq));
    }
    return keys;
}

QStringList TMemIniFile::ReadSectionValues(const QString &Section) const
{
    const int s = sectionIndex(Section);
    return s < 0 ? QStringList() : m_sections.at(s).lines;
}

void TMemIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    const int s = sectionIndex(Section);
    if (s < 0)
        return;
    const int l = lineIndex(m_sections.at(s), Ident);
    if (l < 0)
        return;
    // Only the first matching line goes; a later duplicate then becomes the one found.
    m_sections[s].lines.removeAt(l);
    // Removing a line shifts the indexes after it, so the key index must be rebuilt.
    m_sections[s].keysValid = false;
    m_modified = true;
}

void TMemIniFile::EraseSection(const QString &Section)
{
    const int s = sectionIndex(Section);
    if (s < 0)
        return;
    // Only the first section of that name is removed; a duplicate below it then answers lookups.
    m_sections.removeAt(s);
    m_modified = true;
}

void TMemIniFile::EraseSectionValues(const QString &Section)
{
    const int s = sectionIndex(Section);
    if (s < 0)
        return;
    // The header stays, so the section is still written, empty.
    m_sections[s].lines.clear();
    m_sections[s].keysValid = false;
    m_modified = true;
}

void TMemIniFile::Clear()
{
    // Saving after Clear writes an empty text: only the byte-order mark for UTF encodings, nothing
    // at all for ANSI.
    m_sections.clear();
    m_modified = true;
}
