/*
 * Replaces %name% placeholders in texts with dates and times, rotating counters, the login and
 * host names, and user and program folders. SystemPlaceholderValues gathers the names and folders
 * into a PlaceholderValues. ExpandPathPlaceholders substitutes those folders, while
 * ExpandDatePlaceholders uses one reading of Now() and the current locale. Each placeholder is
 * matched ignoring case, and a text without "%" is returned as it is. PathBeforePlaceholders gives
 * the leading folders that contain no placeholder.
 */
#include "placeholderexpansion.h"
#include "clock.h"
#include "numbertexts.h"
#include "pathutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace qv {

namespace {

QString folderValue(const QString &path)
{
    QString s = path;
    // Removes every trailing separator, unlike RemoveSeparator, so "/" becomes empty.
    while (s.endsWith(PathSeparator))
        s.chop(1);
    return s;
}

QString loginName()
{
    // Uses the effective user's account entry and falls back to $USER when there is none.
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// XDG_PUBLICSHARE_DIR from user-dirs.dirs (Qt has no location for it).
QString publicShareFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile f(config + QStringLiteral("/user-dirs.dirs"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    static const QRegularExpression line(QStringLiteral("^\\s*XDG_PUBLICSHARE_DIR\\s*=\\s*\"(.*)\"\\s*$"));
    while (!f.atEnd()) {
        // Each line is decoded as UTF-8 and trimmed; the first matching line decides the result.
        const auto m = line.match(QString::fromUtf8(f.readLine()).trimmed());
        if (!m.hasMatch())
            continue;
        QString value = m.captured(1);
        // Only the literal "$HOME" is substituted; any other variable stays as text.
        value.replace(QStringLiteral("$HOME"), QDir::homePath());
        // "$HOME/" alone means the folder is switched off.
        return folderValue(value) == folderValue(QDir::homePath()) ? QString() : value;
    }
    // No such entry, or no readable file, gives no public folder.
    return QString();
}

QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

void replaceAll(QString &text, const char *name, const QString &value)
{
    // Matching ignores case, so "%DATE%" is replaced as well.
    text.replace(QLatin1String(name), value, Qt::CaseInsensitive);
}

// Day and month names appear in file names: dots ("Mo.") are dropped.
QString withoutDots(QString s)
{
    return s.remove(QLatin1Char('.'));
}

int isoWeek(const QDate &d, int *weekYear = nullptr)
{
    return d.weekNumber(weekYear);
}

// Row of the day in a month calendar whose weeks start on Monday (1 .. 6).
int weekOfMonth(const QDate &d)
{
    const int firstDow = QDate(d.year(), d.month(), 1).dayOfWeek();
    // For a month starting on a Wednesday (dayOfWeek 3), day 1 gives (1+3-2)/7+1 = 1, and Monday
    // the 6th gives (6+1)/7+1 = 2.
    return (d.day() + firstDow - 2) / 7 + 1;
}

// "%d#N%" and its kin: the value cycles through 1..N.
void expandAlternating(QString &text, const char *prefix, int current)
{
    const QLatin1String tag(prefix);
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(tag, from, Qt::CaseInsensitive);
        if (start < 0)
            return;
        // The closing "%" is searched after the tag, so "%d#7%" yields the count text "7".
        const qsizetype end = text.indexOf(QLatin1Char('%'), start + tag.size());
        if (end < 0)
            return;
        bool ok = false;
        const int n = text.mid(start + tag.size(), end - start - tag.size()).toInt(&ok);
        QString value;
        // A count below 1 cannot cycle: treated like a count that is no number.
        if (ok && n > 0) {
            // The width follows the size of the count: 7 gives one digit, 12 gives two, and 100 or
            // more gives three.
            const int digits = n >= 100 ? 3 : (n < 10 ? 1 : 2);
            // Counts from 1 up to n: with current 9 and n 7, (8 % 7) + 1 = 2. The current values
            // passed are all at least 1.
            value = ZeroPad((current - 1) % n + 1, digits);
        }
        // A count that is not a number, such as in "%d#?%", is replaced by empty text.
        text.replace(start, end - start + 1, value);
        // Resumes after the inserted value so that the value itself is never scanned again.
        from = start + value.length();
    }
}

} // namespace

PlaceholderValues SystemPlaceholderValues()
{
    PlaceholderValues v;
    v.userName = loginName();
    v.computerName = QSysInfo::machineHostName();
    v.documents = folderValue(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    v.appData = folderValue(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    v.localAppData = folderValue(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    v.profile = folderValue(QDir::homePath());
    v.desktop = folderValue(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const QString programFolder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(PathSeparator, 0, -2);
    v.programFolder = folderValue(programFolder);
    // The parent of the program folder is taken as the prefix, with its lib and share subfolders.
    const QString prefix = QDir::cleanPath(programFolder + QStringLiteral("/.."));
    v.programFiles = folderValue(prefix + QStringLiteral("/lib"));
    v.commonProgramFiles = folderValue(prefix + QStringLiteral("/share"));
    v.allUsersProfile = folderValue(envOr("ALLUSERSPROFILE", QStringLiteral("/var/lib")));
    // $PUBLIC, when set, takes precedence over the user-dirs entry.
    v.publicFolder = folderValue(envOr("PUBLIC", publicShareFolder()));
    // These stay empty unless their variables are set; ExpandPathPlaceholders then falls back to
    // programFiles or commonProgramFiles.
    v.programFilesX64 = folderValue(qEnvironmentVariable("ProgramW6432"));
    v.commonProgramFilesX64 = folderValue(qEnvironmentVariable("CommonProgramW6432"));
    v.programFilesX86 = folderValue(qEnvironmentVariable("ProgramFiles(x86)"));
    v.commonProgramFilesX86 = folderValue(qEnvironmentVariable("CommonProgramFiles(x86)"));
    return v;
}

QString ExpandDatePlaceholders(const QString &text, int count)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Only the names are needed here; the folders are not looked up.
    PlaceholderValues names;
    names.userName = loginName();
    names.computerName = QSysInfo::machineHostName();
    return ExpandDatePlaceholders(text, count, names);
}

QString ExpandDatePlaceholders(const QString &text, int count, const PlaceholderValues &values)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // A single clock reading, so the date and time parts cannot straddle midnight.
    const QDateTime now = Now();
    const QDate d = now.date();
    const QTime t = now.time();
    const QLocale locale;
    QString s = text;
    // The has() checks skip computing locale names and week numbers for placeholders the text does
    // not contain.
    const auto has = [&s](const char *name) { return s.contains(QLatin1String(name), Qt::CaseInsensitive); };

    if (has("%date%"))
        replaceAll(s, "%date%", d.toString(QStringLiteral("yyyy-MM-dd")));
    if (has("%yaw%")) {
        // The year the ISO week belongs to: 1 January may lie in week 53 of the year
        // before and 31 December in week 1 of the next.
        int weekYear = d.year();
        // weekNumber sets weekYear, so 1 January falling in week 53 of the previous year gives
        // "previous year-53".
        const int week = isoWeek(d, &weekYear);
        replaceAll(s, "%yaw%", QString::number(weekYear) + QLatin1Char('-') + ZeroPad(week, 2));
    }
    if (has("%dow%"))
        replaceAll(s, "%dow%", withoutDots(locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)));
    if (has("%ldow%"))
        replaceAll(s, "%ldow%", withoutDots(locale.dayName(d.dayOfWeek(), QLocale::LongFormat)));
    if (has("%dnw%"))
        replaceAll(s, "%dnw%", QString::number(d.dayOfWeek()));
    // The day of the year is three digits: 14 February gives "045".
    if (has("%day%"))
        replaceAll(s, "%day%", ZeroPad(d.dayOfYear(), 3));
    if (has("%week%"))
        replaceAll(s, "%week%", ZeroPad(isoWeek(d), 2));
    if (has("%dom%"))
        replaceAll(s, "%dom%", ZeroPad(d.day(), 2));
    if (has("%wom%"))
        replaceAll(s, "%wom%", QString::number(weekOfMonth(d)));
    if (has("%month%"))
        replaceAll(s, "%month%", ZeroPad(d.month(), 2));
    if (has("%lmonth%"))
        replaceAll(s, "%lmonth%", withoutDots(locale.monthName(d.month(), QLocale::LongFormat)));
    if (has("%year%"))
        replaceAll(s, "%year%", ZeroPad(d.year(), 4));
    replaceAll(s, "%user%", values.userName);
    replaceAll(s, "%computer%", values.computerName);

    // Counters are expanded only for a positive count; otherwise numbered forms such as "%d#7%"
    // stay in the text and only the "?" forms are removed below.
    if (count > 0) {
        expandAlternating(s, "%d#", d.dayOfYear());
        expandAlternating(s, "%w#", isoWeek(d));
        expandAlternating(s, "%m#", d.month());
        expandAlternating(s, "%v#", count);
    }

    // The time uses 24-hour digits without separators, as in "142305".
    replaceAll(s, "%time%", t.toString(QStringLiteral("HHmmss")));
    replaceAll(s, "%hour%", ZeroPad(t.hour(), 2));
    replaceAll(s, "%minute%", ZeroPad(t.minute(), 2));
    // These placeholders are removed and produce empty text.
    for (const char *literal : {"%d#?%", "%w#?%", "%m#?%", "%v#?%", "%volume%", "%mode%"})
        replaceAll(s, literal, QString());
    // "%username%" and "%computername%" are also expanded here, after the other placeholders.
    replaceAll(s, "%username%", values.userName);
    replaceAll(s, "%computername%", values.computerName);
    return s;
}

QString ExpandPathPlaceholders(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    return ExpandPathPlaceholders(text, SystemPlaceholderValues());
}

QString ExpandPathPlaceholders(const QString &text, const PlaceholderValues &v)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString s = text;
    replaceAll(s, "%perspath%", v.documents);
    replaceAll(s, "%apppath%", v.appData);
    replaceAll(s, "%profile%", v.profile);
    replaceAll(s, "%desktop%", v.desktop);
    replaceAll(s, "%favorites%", v.favorites);
    replaceAll(s, "%progfiles%", v.programFiles);
    replaceAll(s, "%progpath%", v.programFolder);
    replaceAll(s, "%username%", v.userName);
    replaceAll(s, "%computername%", v.computerName);
    // In path expansion "%user%" and "%computer%" produce empty text, while ExpandDatePlaceholders
    // fills them in.
    replaceAll(s, "%user%", QString());
    replaceAll(s, "%computer%", QString());

    const auto orElse = [](const QString &a, const QString &b) { return a.isEmpty() ? b : a; };
    replaceAll(s, "%appdata%", v.appData);
    replaceAll(s, "%localappdata%", v.localAppData);
    replaceAll(s, "%allusersprofile%", v.allUsersProfile);
    replaceAll(s, "%public%", v.publicFolder);
    // Without ProgramW6432, "%programfiles%" becomes programFiles, the lib folder under the
    // program prefix.
    replaceAll(s, "%programfiles%", orElse(v.programFilesX64, v.programFiles));
    replaceAll(s, "%commonprogramfiles%", orElse(v.commonProgramFilesX64, v.commonProgramFiles));
    replaceAll(s, "%programfiles(x86)%", orElse(v.programFilesX86, v.programFiles));
    replaceAll(s, "%commonprogramfiles(x86)%", orElse(v.commonProgramFilesX86, v.commonProgramFiles));
    replaceAll(s, "%programdata%", v.allUsersProfile);
    replaceAll(s, "%userprofile%", v.profile);
    return s;
}

QString PathBeforePlaceholders(const QString &path)
{
    if (!path.contains(QLatin1Char('%')))
        return path;
    QString result;
    // Stops at the first component that contains "%" and keeps a trailing separator:
    // "/data/%date%/x" gives "/data/". A placeholder in the first component gives an empty result.
    for (const QString &part : path.split(PathSeparator)) {
        if (part.contains(QLatin1Char('%')))
            break;
        result += part + PathSeparator;
    }
    return result;
}

} // namespace qv
