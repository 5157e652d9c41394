/*
 * Reads and writes the "[Desktop Entry]" group of a desktop file as an ordered list of key-value
 * pairs, and quotes and splits the words of its Exec lines. load() keeps only the unlocalized keys
 * of that group and unescapes their values. value() and setValue() search the list in order, so
 * the first match wins and new keys are appended. toText() writes the group back with escaping,
 * and save() writes it through QSaveFile. Errors come back as errno values, with 0 for success.
 */
#include "desktopentry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace qv {
namespace {

// Compared with whole trimmed lines in load() and written first by toText(), so other groups and
// comments in a loaded file are not saved.
const QString kGroup = QStringLiteral("[Desktop Entry]");

bool needsQuotes(const QString &word)
{
    // An empty word gets quotes so that execWords() keeps it as a word instead of dropping it.
    if (word.isEmpty())
        return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : word) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

} // namespace

QString DesktopEntry::value(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

void DesktopEntry::setValue(const QString &key, const QString &value)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            // Only the first entry with this key changes; a later duplicate from load() keeps its
            // value, and the order stays as it was.
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QString DesktopEntry::escapeValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    // Leading blanks would be taken for the blanks around "=".
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QStringLiteral("\\s"));
    // Example: " a\b" becomes "\sa\\b".
    return out;
}

QString DesktopEntry::unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept literally: "a\" stays "a\".
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            // An unknown escape drops the backslash: "\x" gives "x".
            out += next; // "\\" and unknown escapes alike
        }
    }
    return out;
}

QString DesktopEntry::execLine(const QStringList &words)
{
    QStringList quoted;
    // Quoting adds a backslash before ", `, $ and \. Every "%" is then doubled, inside or outside
    // quotes: "my file" becomes "\"my file\"", and 50% becomes 50%%.
    for (QString word : words) {
        if (needsQuotes(word)) {
            QString inner;
            for (const QChar c : word) {
                if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                    c == QLatin1Char('\\'))
                    inner += QLatin1Char('\\');
                inner += c;
            }
            word = QLatin1Char('"') + inner + QLatin1Char('"');
        }
        quoted.append(word.replace(QStringLiteral("%"), QStringLiteral("%%")));
    }
    return quoted.join(QLatin1Char(' '));
}

QStringList DesktopEntry::execWords(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    // "%f" alone yields no word, while "a%fb" yields "ab"; quotes count as content, so "\"\""
    // yields an empty word.
    bool onlyFieldCode = true; // a word made of a field code alone disappears
    auto finish = [&]() {
        if (inWord && !(onlyFieldCode && word.isEmpty()))
            words.append(word);
        word.clear();
        inWord = false;
        onlyFieldCode = true;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
                if (exec[++i] == QLatin1Char('%'))
                    word += QLatin1Char('%');
            } else {
                word += c;
            }
            continue;
        }
        // Runs of blanks give no empty words, because finish() skips a word that has not started.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            onlyFieldCode = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec[++i];
            if (code == QLatin1Char('%')) {
                word += code;
                onlyFieldCode = false;
            }
        } else {
            word += c;
            onlyFieldCode = false;
        }
    }
    // An unclosed quote simply ends the last word with what was gathered.
    finish();
    return words;
}

int DesktopEntry::load(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return QFileInfo::exists(file) ? EACCES : ENOENT;
    m_entries.clear();
    bool inGroup = false;
    bool sawGroup = false;
    while (!in.atEnd()) {
        // Whole lines are trimmed before unescaping, so the blanks around "=" go away while "\s"
        // survives.
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the group, and a repeated "[Desktop Entry]" header resumes it;
            // sawGroup records whether the group appeared at all.
            inGroup = line == kGroup;
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" and lines that start with "=" are skipped.
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Localized keys such as "Name[de]" are skipped, so a save leaves them out.
        if (key.contains(QLatin1Char('[')))
            continue; // a localized variant
        m_entries.append({key, unescapeValue(line.mid(equals + 1).trimmed())});
    }
    // EINVAL leaves the object empty, because the entries were already cleared.
    return sawGroup ? 0 : EINVAL;
}

QByteArray DesktopEntry::toText() const
{
    QString text = kGroup + QLatin1Char('\n');
    for (const auto &entry : m_entries)
        text += entry.first + QLatin1Char('=') + escapeValue(entry.second) + QLatin1Char('\n');
    return text.toUtf8();
}

int DesktopEntry::save(const QString &file) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so the old
    // file survives a failed write.
    QSaveFile out(file);
    // errno is cleared so that a value left by an earlier call is not reported; when open() or
    // commit() fail without setting errno, EACCES or EIO is returned instead.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return errno != 0 ? errno : EACCES;
    out.write(toText());
    if (!out.commit())
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace qv
