#pragma once

#include <QString>

// The program's name and version as windows, logs and the info box show them.
namespace qv {

// The version used when the executable's version record holds none (default "0.0.0.0").
void SetVersionDefault(const QString &version);

// "Version" + " " + the version without its build number, cut to `Count` parts ("Version 1.0.0").
QString VersionText(int Count);
// Cuts a four-part version the same way ("4.7.5.0", 2 -> "4.7").
QString CutVersion(const QString &version, int Count);
// "Quillbox - 64-bit", followed by " (Version 1.0.0)" when `Count` > 0.
QString ProgramTitle(int Count);

struct NameAndVersion {
    QString NameVersion; // Name + " (" + VersionText(Count) + ")"
    QString FileDate;    // the executable's modification date in the short date format
};
// The running executable's modification date in the short date format.
QString ProgramFileDate();
// `VersionDefault` serves when the version record holds no version.
NameAndVersion ProgramNameAndVersion(const QString &Name, const QString &VersionDefault, int Count);

// "no ", "1st ", "2nd ", "3rd ", "4th ", ... (translated).
QString OrdinalText(int N);

// The info text: program title with version, the description, and, when `OtherVersion` is known,
// a block for another program (e.g. the engine) with its name and version. Executables here carry
// no version resource, so the caller passes what it knows of the other program.
QString AboutText(const QString &OtherName, const QString &OtherVersion, const QString &Description,
                  int Count);

} // namespace qv
