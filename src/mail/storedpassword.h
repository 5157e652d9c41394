#pragma once

#include <QByteArray>
#include <QString>

// Passwords kept in settings and task files as text: the Windows-1252 bytes of the password
// with a length byte, filled up with random characters, encrypted with TEncryption under a
// key (normally qv::StoredPasswordKey()) and written as Ascii85 (or hexadecimal). Peer
// programs of the suite read the same form, so it must not change.

// The length every stored password is filled up to.
inline constexpr int kStoredPasswordMaxLen = 64;

// Why `text` cannot be stored unchanged (a character outside Windows-1252, longer than
// `maxLen`), or an empty string when it can.
QString StoredPasswordProblem(const QString &text, int maxLen = kStoredPasswordMaxLen);

// The stored form of `text`: empty for an empty text. A text that cannot be stored unchanged
// is refused: the result is a null string and *error (when given) says why.
QString EncodePassword(const QByteArray &key, const QString &text, int maxLen, bool hex,
                       QString *error = nullptr);

// The password of a stored form; empty for an empty text and for anything that does not
// decode (bad characters, truncated or damaged text, wrong key, length past the data).
// *ok tells a failed decode from an empty password.
QString DecodePassword(const QByteArray &key, const QString &text, bool hex, bool *ok = nullptr);

// The forms every caller uses: the fixed key, maximum length 64, Ascii85.
QString EncodeStoredPassword(const QString &text, QString *error = nullptr);
QString DecodeStoredPassword(const QString &text);
