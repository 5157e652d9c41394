#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The key under which the suite stores passwords in settings and task files (the SMTP
// password, the log zip password, a backup task's fixed password). Every installation
// shares it, so files written elsewhere stay readable; it hides a password from a casual
// look, it does not protect it.
QByteArray StoredPasswordKey();

// Turns a scrambled key text (hexadecimal digits) back into the key: the bytes are combined
// with `constant`, then output byte i takes the low halves (even i) or the high halves (odd i)
// of bytes 2i and 2i + 1; output byte 0 is the key's length.
QByteArray UnscrambleKey(const QString &hexText, quint8 constant);

} // namespace qv
