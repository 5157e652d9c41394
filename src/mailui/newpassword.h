#pragma once

#include "dialogs/passworddialog.h"

#include <QString>

class QWidget;

// Asks for a new stored password (SMTP login, zip password, a task's encryption password)
// with the quality meter. With `confirm` it must be typed twice and, when not empty, be at
// least `minLength` long; without, the minimum only moves the meter. `showText` starts with
// the characters visible. A password that could not be stored unchanged (characters outside
// Windows-1252, longer than 64 characters) is refused with the reason. True on OK, with
// `password` set.
bool NewPassword(QWidget *parent, const QString &title, QString &password, bool confirm, bool showText,
                 int minLength);

// The dialog options NewPassword uses, for callers that place or adapt the dialog.
qv::PasswordDialog::Options NewPasswordOptions(const QString &title, bool confirm, bool showText,
                                               int minLength);
