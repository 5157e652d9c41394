// qvtool ini: reads and writes the suite's settings and task files.
#include "command.h"
#include "foundation/languagecodes.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"

#include <optional>

namespace {

const QString kUsage = QStringLiteral(
    "ini get FILE SECTION KEY [DEFAULT]     print a value (exit 1 when missing and no DEFAULT)\n"
    "ini get-int FILE SECTION KEY DEFAULT   print a 64-bit number (decimal, 0x.. or $.. hex)\n"
    "ini get-bool FILE SECTION KEY DEFAULT  print 1 or 0\n"
    "ini set FILE SECTION KEY VALUE         write a value (saved as UTF-16LE)\n"
    "ini erase-values FILE SECTION          empty a section, keeping its header\n"
    "ini delete FILE SECTION KEY            remove a key\n"
    "ini sections FILE                      list the sections\n"
    "ini keys FILE SECTION                  list the keys of a section\n"
    "ini dump FILE                          print the file as it is held, in UTF-8");

// Prints every usage line prefixed with "  qvtool " and returns 2; reached for an unknown
// subcommand or a wrong argument count.
int usage()
{
    ToolErr(QStringLiteral("usage:"));
    for (const QString &line : kUsage.split(QLatin1Char('\n')))
        ToolErr(QStringLiteral("  qvtool ") + line);
    return 2;
}

// Returns 2 so callers can return its result directly.
int cannotRead(const TMemIniFile &ini)
{
    ToolErr(QStringLiteral("qvtool ini: cannot read settings file \"%1\": %2")
                .arg(ini.FileName(), ini.LoadError()));
    return 2;
}

std::optional<TUnicodeIniFile> openForRead(const QString &file)
{
    auto ini = TUnicodeIniFile::CreateForRead(file);
    // A non-empty LoadError is failure; the message is printed here, so callers only return 2.
    if (!ini.LoadError().isEmpty()) {
        cannotRead(ini);
        return std::nullopt;
    }
    return ini;
}

// Opens without clearing, applies the change and saves.
int modify(const QString &file, const std::function<void(TUnicodeIniFile &)> &change)
{
    // An unreadable file returns before the change, so it is never saved over.
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    if (!ini.LoadError().isEmpty())
        return cannotRead(ini);
    // The change is made in memory; Save may throw EWriteFileStreamError, reported with exit 2.
    change(ini);
    try {
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        ToolErr(QStringLiteral("qvtool ini: %1: %2").arg(e.Message(), e.Reason()));
        return 2;
    }
    return 0;
}

// Characters the file's reader strips from both ends of a line, name and value.
bool trimmedOnRead(const QString &text)
{
    // Code points up to 32 (space, tab, control characters) at either end would be lost on
    // reading, e.g. " x" comes back as "x".
    return !text.isEmpty() && (text.front().unicode() <= 32 || text.back().unicode() <= 32);
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Why a section, key or value given to "set" could not be read back as written (or
// would change other entries of the file); empty when it can.
QString unwritable(const QString &section, const QString &key, const QString &value)
{
    // "]" would end the header early and a line break would split it.
    if (section.isEmpty() || section.contains(QLatin1Char(']')) || hasLineBreak(section) ||
        trimmedOnRead(section))
        return _("qvtool ini: section name \"%1\" cannot be stored: it must not be empty, contain \"]\" or a "
                 "line break, nor begin or end with a blank")
            .arg(section);
    // A "=" would move text into the value, a leading ";" makes a comment line and a leading "[" a
    // section header.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('[')) || hasLineBreak(key) || trimmedOnRead(key))
        return _("qvtool ini: key \"%1\" cannot be stored: it must not be empty, contain \"=\" or a line "
                 "break, begin with \";\" or \"[\", nor begin or end with a blank")
            .arg(key);
    // A value may contain "=" or "]"; only line breaks and blank ends are refused.
    if (hasLineBreak(value) || trimmedOnRead(value))
        return _(
            "qvtool ini: the value cannot be stored: it must not contain a line break nor begin or end with "
            "a blank");
    return QString();
}

std::optional<bool> parseBool(const QString &text)
{
    // Lower-cased first, so "TRUE" is accepted; "yes" is not.
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

int run(const QStringList &args)
{
    // Messages a user sees (such as a failed save) follow the system's language.
    qv::SetTranslationLanguage(qv::SystemLanguageCode());
    if (args.isEmpty())
        return usage();
    const QString sub = args.at(0);
    // a holds the subcommand's own arguments, FILE first.
    const QStringList a = args.mid(1);
    const auto count = a.size();

    // Without DEFAULT a missing key exits 1 with no output; with it, the DEFAULT is printed.
    if (sub == QLatin1String("get") && (count == 3 || count == 4)) {
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        // ValueExists separates a missing key from one stored empty.
        if (!ini->ValueExists(a[1], a[2]) && count == 3)
            return 1;
        ToolOut(ini->ReadString(a[1], a[2], count == 4 ? a[3] : QString()));
        return 0;
    }
    if (sub == QLatin1String("get-int") && count == 4) {
        qint64 def = 0;
        // DEFAULT is checked before the file is read, so a bad one fails with 2 even for a missing
        // file.
        if (!TMemIniFile::ParseInt64(a[3], &def)) {
            ToolErr(QStringLiteral("qvtool ini: DEFAULT \"%1\" is not a number").arg(a[3]));
            return 2;
        }
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        // Printed in decimal whatever form the value was stored in.
        ToolOut(QString::number(ini->ReadInt64(a[1], a[2], def)));
        return 0;
    }
    if (sub == QLatin1String("get-bool") && count == 4) {
        const auto def = parseBool(a[3]);
        if (!def) {
            ToolErr(QStringLiteral("qvtool ini: DEFAULT \"%1\" is not 1, 0, true or false").arg(a[3]));
            return 2;
        }
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        // Printed as 1 or 0 whatever text the file stores.
        ToolOut(ini->ReadBool(a[1], a[2], *def) ? QStringLiteral("1") : QStringLiteral("0"));
        return 0;
    }
    if (sub == QLatin1String("set") && count == 4) {
        // Checked before the file is opened, so a refused name or value leaves it untouched.
        const QString why = unwritable(a[1], a[2], a[3]);
        if (!why.isEmpty()) {
            ToolErr(why);
            return 2;
        }
        // The lambda runs inside modify, so capturing a by reference is enough.
        return modify(a[0], [&](TUnicodeIniFile &ini) { ini.WriteString(a[1], a[2], a[3]); });
    }
    if (sub == QLatin1String("erase-values") && count == 2)
        return modify(a[0], [&](TUnicodeIniFile &ini) { ini.EraseSectionValues(a[1]); });
    if (sub == QLatin1String("delete") && count == 3)
        return modify(a[0], [&](TUnicodeIniFile &ini) { ini.DeleteKey(a[1], a[2]); });

    // The listing subcommands fill lines and share the printing below.
    QStringList lines;
    if (sub == QLatin1String("sections") && count == 1) {
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        lines = ini->ReadSections();
    } else if (sub == QLatin1String("keys") && count == 2) {
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        lines = ini->ReadSection(a[1]);
    } else if (sub == QLatin1String("dump") && count == 1) {
        auto ini = openForRead(a[0]);
        if (!ini)
            return 2;
        // The lines as held in memory; ToolOut writes them as UTF-8.
        lines = ini->GetLines();
    } else {
        // Reached also by a known subcommand with the wrong number of arguments, e.g. "get" with
        // two.
        return usage();
    }
    for (const QString &line : lines)
        ToolOut(line);
    return 0;
}

} // namespace

static ToolCommandRegistrar registrar({
    {QStringLiteral("ini"), kUsage, run},
});
