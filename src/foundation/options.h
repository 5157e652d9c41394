#pragma once

#include <QString>
#include <QStringList>

// Command-line options: "/" or "-", a name that may be cut to any leading part,
// and for value options ":" and the value.
namespace qv {

// The arguments after the program name, before any application object exists.
QStringList ArgumentsFromMain(int argc, char **argv);

// Whether a command-line argument is an option: it begins with "-", or with "/" and holds no
// further "/" before its first ":" ("/f", "/ini:/home/u/x.ini" are options; "/tmp/t.buj" is not).
bool IsOptionArgument(const QString &Argument);

// True when the option text (its "/" or "-" removed) lower-cased is a leading part of `Name`.
// An empty text matches every name, so the first option tried wins.
bool MatchesOption(const QString &Text, const QString &Name);
// "name:value": on a match `Text` keeps only the value.
bool MatchesValueOption(QString &Text, const QString &Name);

// Options as a command line names them, each with its leading blank: " /name",
// " /name:value" or, with a blank inside, " "/name:value"" (inner quotes doubled).
QString OptionText(const QString &Name);
QString OptionValueText(const QString &Name, const QString &Value);
QString OptionNumberText(const QString &Name, qint64 Number);

} // namespace qv
