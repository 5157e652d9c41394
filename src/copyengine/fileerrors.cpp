/*
 * Turns copy error codes into readable messages and provides SafeFormat, a printf-like formatter
 * that checks every conversion against its argument. CopyErrorText splits a code into kind, number
 * and action, looks each up in its table and joins them with the file name and extra information.
 * SysErrorText does the same for a system error code. The texts shown to the user go through _().
 */
#include "fileerrors.h"

#include "foundation/syserrortext.h"
#include "foundation/translate.h"

#include <cstring>

namespace {

QString numberText(int number)
{
    // Gives the number part of a copy code; numbers not listed, 39 to 127 for instance, give an
    // empty string, which CopyErrorText replaces with an unknown-code message.
    switch (number) {
    case 1: return _("Could not create file");
    case 2: return _("Could not open file");
    case 3: return _("Could not close file");
    case 4: return _("Could not read from file");
    case 5: return _("Could not write to file");
    case 6: return _("Attributes could not be set");
    case 7: return _("Low disk space");
    case 8: return _("Illegal file header");
    case 9: return _("Corrupt file");
    case 10: return _("Encryption failed");
    case 11: return _("Decryption failed");
    case 12: return _("Verification failed");
    case 13: return _("Path too long");
    case 14: return _("File not found");
    case 15: return _("Timestamp could not be set");
    case 16: return _("Error copying document summary");
    case 17: return _("Timeout error on copying file");
    case 18: return _("Undefined stream");
    case 19: return _("Permissions could not be copied");
    case 20: return _("File already exists");
    case 21: return _("Size mismatch");
    case 22: return _("Could not open destination file for verification");
    case 23: return _("Could not create directory");
    case 24: return _("Could not read from FTP");
    case 25: return _("Could not write to FTP");
    case 26: return _("Could not connect to FTP server");
    case 27: return _("FTP connection was closed by server");
    case 28: return _("Could not open FTP data connection");
    case 29: return _("Timeout error on copying file via FTP");
    case 30: return _("Different content");
    case 31: return _("Error creating new zip segment");
    case 32: return _("Illegal zip signature");
    case 33: return _("Could not extract file");
    case 34: return _("Unsupported file format");
    case 35: return _("Could not rename temporary file");
    case 36: return _("Error reading next zip segment");
    case 37: return _("Error copying alternate data streams");
    case 38: return _("Error deleting file");
    // 128 is the code a copy reports when the user cancels it.
    case 128: return _("Terminated by user");
    default: return QString();
    }
}

QString kindText(int kind)
{
    // Prefix for the severity part of a code; an unlisted kind gives no prefix.
    switch (kind) {
    case CopyError::Error: return _("Error - ");
    case CopyError::Warning: return _("Warning - ");
    case CopyError::SecondError: return _("Error(2) - ");
    default: return QString();
    }
}

QString actionText(int action)
{
    // Operation in which the error happened; an unlisted value yields no action, and the message
    // then leaves out the "(-> ...)" part.
    switch (action) {
    case CopyError::Copy: return _("Copy");
    case CopyError::GZip: return _("gzip");
    case CopyError::GUnzip: return _("gunzip");
    case CopyError::Zip: return _("Zip");
    case CopyError::Encrypt: return _("Encrypt");
    case CopyError::Decrypt: return _("Decrypt");
    case CopyError::Unzip: return _("Unzip");
    default: return QString();
    }
}

// Formats one conversion; returns false when the argument does not suit it.
bool formatOne(QChar conv, const QString &flags, int width, int precision, const QVariant &arg, QString *out)
{
    QString s;
    bool ok = true;
    switch (conv.unicode()) {
    case 's':
        // Any value that QVariant can turn into a string is accepted; precision cuts it to that
        // many characters, as in printf.
        if (!arg.canConvert<QString>())
            return false;
        s = arg.toString();
        if (precision >= 0)
            s.truncate(precision);
        break;
    case 'd': {
        const qlonglong v = arg.toLongLong(&ok);
        if (!ok)
            return false;
        s = QString::number(v);
        // Precision is the minimum digit count, padded after the sign: -5 with %.3d becomes -005.
        if (precision >= 0) {
            const bool neg = v < 0;
            QString digits = neg ? s.mid(1) : s;
            digits = digits.rightJustified(precision, QLatin1Char('0'));
            s = neg ? QLatin1Char('-') + digits : digits;
        }
        break;
    }
    case 'u':
    case 'x':
    case 'X': {
        const qulonglong v = arg.toULongLong(&ok);
        // An argument with no unsigned reading falls back to its signed value taken as 32 bits, so
        // the output shows the low 32 bits.
        if (!ok) {
            const qlonglong sv = arg.toLongLong(&ok);
            if (!ok)
                return false;
            s = QString::number(quint32(sv), conv == QLatin1Char('u') ? 10 : 16);
        } else {
            s = QString::number(v, conv == QLatin1Char('u') ? 10 : 16);
        }
        // QString::number gives lower-case hex digits; they are raised only for %X.
        if (conv == QLatin1Char('X'))
            s = s.toUpper();
        if (precision >= 0)
            s = s.rightJustified(precision, QLatin1Char('0'));
        break;
    }
    default:
        return false;
    }
    // Width pads with spaces, on the left unless the '-' flag is given; the other parsed flags
    // change nothing.
    if (width > s.size())
        s = flags.contains(QLatin1Char('-')) ? s.leftJustified(width) : s.rightJustified(width);
    *out += s;
    return true;
}

} // namespace

QString SafeFormat(const QString &format, const QVariantList &args)
{
    QString out;
    qsizetype argIndex = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Skips the '%'; a doubled "%%" writes one literal percent sign.
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out += c;
            continue;
        }
        QString flags;
        // The spec is parsed as in printf: flags, then a decimal width, then '.' and a precision;
        // a '.' with no digits means precision 0.
        while (i < n && QStringLiteral("-+ 0#").contains(format.at(i)))
            flags += format.at(i++);
        int width = 0;
        while (i < n && format.at(i).isDigit())
            width = width * 10 + format.at(i++).digitValue();
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            while (i < n && format.at(i).isDigit())
                precision = precision * 10 + format.at(i++).digitValue();
        }
        // Any failure (the format ending after '%', too few arguments, an unknown conversion
        // letter or an unsuitable argument) drops the partial output and returns "Format error: "
        // with the whole format; extra arguments are ignored.
        if (i >= n || argIndex >= args.size()
            || !formatOne(format.at(i), flags, width, precision, args.at(argIndex++), &out))
            return QStringLiteral("Format error: ") + format;
    }
    return out;
}

QString SysErrorText(int code)
{
    // The system message is followed by the code as eight hex digits; e.g. code 5 gives "
    // (0x00000005)".
    return SafeFormat(_("System error: %s"), {qv::SysErrorMessage(code)})
        + SafeFormat(QStringLiteral(" (0x%.8x)"), {quint32(code)});
}

QString CopyErrorText(int code, const QString &fileName, const QString &info)
{
    QString text = kindText(CopyError::Kind(code));
    const int number = CopyError::Number(code);
    // Number 0 means a plain system message: the kind prefix is dropped and the text for system
    // code 0 is used instead.
    if (number == 0) {
        text = qv::SysErrorMessage(0);
    } else {
        const QString t = numberText(number);
        // An unknown number shows the whole code in hex, with the kind prefix kept.
        text += t.isEmpty() ? SafeFormat(_("Unknown error code ($%.8x)"), {quint32(code)}) : t;
    }
    const QString action = actionText(CopyError::Action(code));
    // The file name goes in quotes, then the info in parentheses, then the action after an arrow,
    // each only if present; e.g. Error - Could not open file: "a.txt" (-> Copy).
    if (!fileName.isEmpty()) {
        if (!action.isEmpty() && !info.isEmpty())
            return text + SafeFormat(QStringLiteral(": \"%s\" (%s) (-> %s)"), {fileName, info, action});
        if (!action.isEmpty())
            return text + SafeFormat(QStringLiteral(": \"%s\" (-> %s)"), {fileName, action});
        if (!info.isEmpty())
            return text + SafeFormat(QStringLiteral(": \"%s\" (%s)"), {fileName, info});
        return text + SafeFormat(QStringLiteral(": \"%s\""), {fileName});
    }
    // Without a file name the info text is left out and only the action is added.
    if (!action.isEmpty())
        return text + QStringLiteral(" (-> ") + action + QLatin1Char(')');
    return text;
}
