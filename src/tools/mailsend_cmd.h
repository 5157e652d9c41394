#pragma once

#include "foundation/unicodeinifile.h"

#include <QStringList>

#include <optional>

struct TMailData;

// Reads the mail settings of `section` in `file`; false with *error when the file cannot be
// read or has no such section.
bool LoadMailData(const QString &file, const QString &section, TMailData &data, QString *error);

// Opens an existing task file for changing it; empty with *error when it does not exist or
// cannot be read.
std::optional<TUnicodeIniFile> OpenTaskForChange(const QString &file, QString *error);

// qvtool mail test | send | trust; each gets the arguments after its own name.
int RunMailTestCommand(const QStringList &args);
int RunMailSendCommand(const QStringList &args);
int RunMailTrustCommand(const QStringList &args);
// qvtool mail edit: the mail settings window for a task file.
int RunMailEditCommand(const QStringList &args);
