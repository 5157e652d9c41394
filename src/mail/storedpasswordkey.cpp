#include "storedpasswordkey.h"

#include "ascii85.h"

namespace qv {
namespace {

// Chosen once. Changing either value makes every stored password unreadable, here and in
// every peer program that reads the suite's task files.
const char kScrambledKey[] = "9E952756D2B2DCE36590463F1AB89FF4CC72DBA1F939D47B";
constexpr quint8 kKeyConstant = 0x25;

} // namespace

QByteArray UnscrambleKey(const QString &hexText, quint8 constant)
{
    QByteArray in;
    if (!HexDecode(hexText, &in))
        return {};
    for (char &b : in)
        b = char(quint8(b) ^ constant);
    QByteArray out;
    for (qsizetype i = 0; 2 * i + 1 < in.size(); ++i) {
        const quint8 a = quint8(in.at(2 * i));
        const quint8 b = quint8(in.at(2 * i + 1));
        if (i % 2 == 0)
            out.append(char(((b & 0x0F) << 4) | (a & 0x0F)));
        else
            out.append(char((a & 0xF0) | (b >> 4)));
    }
    if (out.isEmpty())
        return {};
    const int length = qMin<int>(quint8(out.at(0)), int(out.size()) - 1);
    return out.mid(1, length);
}

QByteArray StoredPasswordKey()
{
    static const QByteArray key = UnscrambleKey(QString::fromLatin1(kScrambledKey), kKeyConstant);
    return key;
}

} // namespace qv
