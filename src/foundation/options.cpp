/*
 * Reads, recognises, matches and composes command-line options. The program's arguments are
 * decoded, each is classified as an option or not, and option names are matched by any leading
 * part. The same option forms are written back as text for building a command line.
 */
#include "options.h"

namespace qv {

QStringList ArgumentsFromMain(int argc, char **argv)
{
    QStringList args;
    // Starts at 1 to skip the program name; each argument is decoded with the locale's 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

bool IsOptionArgument(const QString &Argument)
{
    if (Argument.startsWith(QLatin1Char('-')))
        return true;
    if (!Argument.startsWith(QLatin1Char('/')))
        return false;
    const qsizetype colon = Argument.indexOf(QLatin1Char(':'));
    // mid(1) skips the option's own "/", so only a further slash in the name part makes the
    // argument a path.
    return !Argument.left(colon < 0 ? Argument.size() : colon).mid(1).contains(QLatin1Char('/'));
}

bool MatchesOption(const QString &Text, const QString &Name)
{
    // Only Text is lower-cased, so Name must be passed in lower case for "/F" to match "f...".
    return Text.size() <= Name.size() && Name.startsWith(Text.toLower());
}

bool MatchesValueOption(QString &Text, const QString &Name)
{
    const qsizetype colon = Text.indexOf(QLatin1Char(':'));
    if (colon < 0 || !MatchesOption(Text.left(colon), Name))
        return false;
    // The first colon ends the name, so in "ini:/a:b" Text keeps "/a:b".
    Text.remove(0, colon + 1);
    return true;
}

QString OptionText(const QString &Name)
{
    return QStringLiteral(" /") + Name;
}

QString OptionValueText(const QString &Name, const QString &Value)
{
    QString option = QLatin1Char('/') + Name + QLatin1Char(':') + Value;
    if (option.contains(QLatin1Char(' ')))
        option =
            QLatin1Char('"') + option.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return QLatin1Char(' ') + option;
}

QString OptionNumberText(const QString &Name, qint64 Number)
{
    return OptionValueText(Name, QString::number(Number));
}

} // namespace qv
