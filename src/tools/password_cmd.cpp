// qvtool password: the stored-password form of the suite's task files, and password quality.
#include "command.h"
#include "foundation/ansicodepage.h"
#include "foundation/translate.h"
#include "mail/passwordquality.h"
#include "mail/storedpassword.h"
#include "mail/storedpasswordkey.h"

#include <QFile>

#include <cstdio>

namespace {

const QString kUsage = QStringLiteral(
    "password encode [--key K|--no-key] [--hex] TEXT|-\n"
    "                             print the stored form of a password (default: the suite's\n"
    "                             fixed key, Ascii85); \"-\" reads it from stdin\n"
    "password decode [--key K|--no-key] [--hex] TEXT|-\n"
    "                             print the password of a stored form (exit 1 when it does not decode)\n"
    "password quality TEXT|-      print the quality of a password (0-100)");

// "-" stands for stdin, read as UTF-8 without its final line end.
QString argumentText(const QString &arg)
{
    if (arg != QLatin1String("-"))
        return arg;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

int runCodec(bool encode, const QStringList &args)
{
    // The suite's key is the default; --key or --no-key replaces it once, and a second key option
    // is a usage error.
    QByteArray key = qv::StoredPasswordKey();
    bool hex = false;
    bool keyGiven = false;
    QString text;
    bool haveText = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--key") && i + 1 < args.size() && !keyGiven) {
            const QString k = args.at(++i);
            // Keys are byte strings in the Windows code page, like the passwords.
            if (k.isEmpty() || qv::AnsiToString(qv::StringToAnsi(k)) != k) {
                ToolErr(_("The key must be a non-empty text of Windows-1252 characters."));
                return 2;
            }
            key = qv::StringToAnsi(k);
            keyGiven = true;
        } else if (a == QLatin1String("--no-key") && !keyGiven) {
            key.clear();
            keyGiven = true;
        } else if (a == QLatin1String("--hex")) {
            hex = true;
        } else if (!haveText && (a == QLatin1String("-") || !a.startsWith(QLatin1String("--")))) {
            text = argumentText(a);
            haveText = true;
        } else {
            return ToolUsageError(kUsage);
        }
    }
    if (!haveText)
        return ToolUsageError(kUsage);

    if (encode) {
        QString error;
        const QString stored = EncodePassword(key, text, kStoredPasswordMaxLen, hex, &error);
        // A null result means encoding failed, for example past kStoredPasswordMaxLen; the error
        // goes to stderr with exit 2.
        if (stored.isNull()) {
            ToolErr(error);
            return 2;
        }
        ToolOut(stored);
        return 0;
    }
    bool ok = false;
    // Trimmed first so surrounding spaces or a pasted line end do not spoil decoding; failure
    // exits 1 with no message.
    const QString password = DecodePassword(key, text.trimmed(), hex, &ok);
    if (!ok)
        return 1;
    ToolOut(password);
    return 0;
}

int run(const QStringList &args)
{
    if (args.isEmpty())
        return ToolUsageError(kUsage);
    const QString sub = args.first();
    if (sub == QLatin1String("encode") || sub == QLatin1String("decode"))
        return runCodec(sub == QLatin1String("encode"), args.mid(1));
    // quality takes exactly one argument and prints a number.
    if (sub == QLatin1String("quality") && args.size() == 2) {
        ToolOut(QString::number(PasswordQuality(argumentText(args.at(1)))));
        return 0;
    }
    return ToolUsageError(kUsage);
}

const ToolCommandRegistrar registrar{{QStringLiteral("password"), kUsage, run}};

} // namespace
