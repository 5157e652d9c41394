#pragma once

#include <QString>
#include <QStringList>

// How every program of the suite starts: find the suite's settings folder, place the language
// file, choose the user-interface language; all before any window exists.
//
//     int main(int argc, char **argv) {
//         const QStringList args = qv::ArgumentsFromMain(argc, argv);
//         qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")),
//                              QStringLiteral("Quorvane.cfg"), args);
//         QApplication app(argc, argv); // Qt's own texts follow the chosen language
//         ...
namespace qv {

// Folder of the running executable, with a trailing "/".
QString ProgramFolder();
// The program's proper name ("Quillbox"), used for its settings file; the executable's
// name when the version record has none.
QString ProgramName();
// The per-user settings folder ($XDG_CONFIG_HOME, default ~/.config), without trailing "/";
// empty when it cannot be determined.
QString ApplicationDataFolder();

// [HKEY_CURRENT_USER\Software\Quorvane6] IniPath of the user's registry file, or `Default`.
QString GetSuiteSettingsFolder(const QString &Default);

// Places the language file (`CfgName`, or the program name + ".cfg") in `Path` (relative paths
// lie below the application-data folder), then selects the language from `Arguments` and
// switches the translations to it.
void InitProgramPaths(const QString &Path, const QString &CfgName, const QStringList &Arguments);
// Handles /lang:, /ini: and /portable of `Arguments`, moving the language file next to an
// /ini: file, and returns the code: the option's, else the language file's, else the system's.
QString SelectLanguage(const QStringList &Arguments);

// Set by InitProgramPaths.
QString LanguageFile();
QString RelativeSettingsPath(); // the settings path as given when it was relative, else empty
QString LanguageCode();

// Begins with "/" or is a volume-name form (":Label:/rest").
bool IsAbsolutePath(const QString &Path);
// Replaces every %NAME% by the environment variable NAME (a name in other letter case is found
// too; an unset one gives an empty text).
QString ExpandEnvironmentVariables(const QString &Text);

} // namespace qv
