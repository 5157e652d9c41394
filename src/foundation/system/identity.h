#pragma once

#include <QString>

// Who and where the program runs, and the version record of the running program.
namespace qv {

QString GetUserName();
QString GetUserNameEx(); // "user@host"; the plain user name when the host is unknown
QString GetComputerName();

// A value of the version record: FileVersion and ProductVersion give the
// version, InternalName and ProductName the program's name, OriginalFileName
// its executable's name. Only the running program (`file` empty or its own
// executable) has a record; anything else gives an empty text.
QString GetVersionString(const QString &file, const QString &key);

} // namespace qv
