#pragma once

#include <QString>

// How hard a password is to guess, 0 to 100 (the new-password dialog's meter): additions for
// length, mixed classes and inner digits or symbols, deductions for single classes, repeated
// characters, runs of one class and sequences such as "abc", "321" or "!@#". Blanks are ignored.
int PasswordQuality(const QString &text);
