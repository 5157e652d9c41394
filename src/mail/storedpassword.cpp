/*
 * Turns a password into the stored text and back. Encoding checks the text, converts it to
 * Windows-1252 bytes, puts a length prefix in front, pads with random printable bytes, encrypts
 * when a key is given and finally applies Ascii85 or hex. Decoding undoes these steps in reverse
 * order and reads the prefix to cut the padding off. The two Stored wrappers fix the key, the
 * length and Ascii85.
 */
#include "storedpassword.h"

#include "ascii85.h"
#include "copyengine/encryption.h"
#include "copyengine/memorystream.h"
#include "foundation/ansicodepage.h"
#include "foundation/translate.h"
#include "storedpasswordkey.h"

#include <QRandomGenerator>

namespace {

constexpr quint32 kBufferSize = 4096;

// Key mode 0: chosen from the key's length.
constexpr int kModeFromKey = 0;

// The position (from 1, a surrogate pair counting as one character) of the first character
// that Windows-1252 cannot hold, or 0. The character itself is not named: it is part of a secret.
int firstNonAnsi(const QString &text)
{
    // The text is converted to Windows-1252 and back, and the first place where the result differs
    // is reported. For "ab", a surrogate pair, "c", the positions run 1, 2, 3, 3, 4, so a mismatch
    // at the pair reports 3.
    const QString back = qv::AnsiToString(qv::StringToAnsi(text));
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++position;
        if (back.at(i) != text.at(i))
            return position;
    }
    return 0;
}

} // namespace

QString StoredPasswordProblem(const QString &text, int maxLen)
{
    if (const int bad = firstNonAnsi(text))
        return QString(_("Character %1 of the password cannot be stored: only the characters of the "
                         "Windows-1252 character set are possible."))
            .arg(bad);
    if (text.size() > maxLen)
        return QString(_("The password is longer than %1 characters.")).arg(maxLen);
    return {};
}

QString EncodePassword(const QByteArray &key, const QString &text, int maxLen, bool hex, QString *error)
{
    if (text.isEmpty())
        return QStringLiteral("");
    const QString problem = StoredPasswordProblem(text, maxLen);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return {};
    }
    QByteArray plain = qv::StringToAnsi(text);
    const int length = int(plain.size());
    QRandomGenerator *random = QRandomGenerator::system();
    // Pads to maxLen-1 bytes with characters from code 33 to 96. With a maximum of 64 and 10
    // characters this adds 53, so together with the prefix byte 64 bytes are encrypted whatever
    // the password's length.
    while (plain.size() < maxLen - 1)
        plain.append(char(random->bounded(33, 97)));

    QByteArray bytes;
    // A length below 223 is stored as one byte, length+33; 10 becomes 43. Longer lengths use two
    // bytes, and their high byte is always below 33, so the decoder can tell the forms apart: 300
    // becomes 0x01, 0x2C.
    if (length >= 223) {
        bytes.append(char((length >> 8) & 0x1F));
        bytes.append(char(length & 0xFF));
    } else {
        bytes.append(char(length + 33));
    }
    bytes.append(plain);
    // Overwrites the clear bytes once they are copied, so this buffer does not keep the password.
    plain.fill('\0');

    // With an empty key the bytes are only encoded, not encrypted.
    if (!key.isEmpty()) {
        TEncryption crypt(key, kModeFromKey, kBufferSize);
        TMemoryStream source(bytes);
        TMemoryStream dest;
        const bool done = crypt.EncryptStream(&source, &dest, false);
        bytes.fill('\0');
        if (!done) {
            if (error)
                *error = _("The password could not be encrypted.");
            return {};
        }
        bytes = dest.Data();
    }
    return hex ? qv::HexEncode(bytes) : qv::Ascii85Encode(bytes);
}

QString DecodePassword(const QByteArray &key, const QString &text, bool hex, bool *ok)
{
    // ok starts true only for an empty input, so every early return below reports failure.
    if (ok)
        *ok = text.isEmpty();
    if (text.isEmpty())
        return QStringLiteral("");
    QByteArray bytes;
    if (!(hex ? qv::HexDecode(text, &bytes) : qv::Ascii85Decode(text, &bytes)))
        return {};
    if (!key.isEmpty()) {
        TEncryption crypt(key, kModeFromKey, kBufferSize);
        TMemoryStream source(bytes);
        TMemoryStream dest;
        if (!crypt.DecryptStream(&source, &dest, bytes.size(), false))
            return {};
        bytes = dest.Data();
    }
    if (bytes.isEmpty())
        return {};
    const quint8 first = quint8(bytes.at(0));
    qsizetype start = 1;
    qsizetype length = first - 33;
    // Example: a first byte of 43 gives length 10 starting at byte 1. A first byte of 0x01
    // followed by 0x2C gives 1*256+44 = 300 starting at byte 2.
    if (first < 33) {
        if (bytes.size() < 2)
            return {};
        length = qsizetype(first) * 256 + quint8(bytes.at(1));
        start = 2;
    }
    // A length that runs past the decoded data means the wrong key or damaged text, and nothing is
    // returned.
    if (start + length > bytes.size())
        return {};
    const QString password = qv::AnsiToString(bytes.mid(start, length));
    bytes.fill('\0');
    if (ok)
        *ok = true;
    return password;
}

QString EncodeStoredPassword(const QString &text, QString *error)
{
    return EncodePassword(qv::StoredPasswordKey(), text, kStoredPasswordMaxLen, false, error);
}

QString DecodeStoredPassword(const QString &text)
{
    return DecodePassword(qv::StoredPasswordKey(), text, false);
}
