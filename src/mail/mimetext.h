#pragma once

#include "mailer.h"

#include <QByteArray>
#include <QString>

// Encodings of message texts: header fields (RFC 5322 folding, RFC 2047 words), addresses,
// file-name parameters (RFC 2231), bodies (quoted-printable), and the checks behind them.
namespace MimeText {

// An address that may go into a MAIL or RCPT command and a header: printable ASCII without
// blanks, control characters, "<", ">", or the separators ",;()\"\\"; not empty.
bool IsValidAddress(const QString &address);
// A header name: printable ASCII without ":".
bool IsValidHeaderName(const QString &name);

// The value with CR and LF removed and other control characters turned into blanks.
QString CleanHeaderValue(const QString &value);

// "Name: value\r\n", folded at blanks near 78 columns; words that are not plain printable
// ASCII are written as UTF-8 encoded words.
QByteArray UnstructuredHeader(const QByteArray &name, const QString &value);
// "Name: a, \"B\" <b@x>, =?UTF-8?B?...?= <c@y>\r\n", folded between addresses.
QByteArray AddressHeader(const QByteArray &name, const TMailAddresses &addresses);

// A parameter ` name="value"` or, for text that is not plain ASCII, ` name*=utf-8''%XX...`.
QByteArray Parameter(const QByteArray &name, const QString &value);

// Quoted-printable lines of `text`, whose lines end with CRLF; the result ends with CRLF.
QByteArray QuotedPrintable(const QByteArray &text);

// Text lines joined and every line end made CRLF; the result ends with CRLF (empty stays empty).
QString NormalizeLines(const QStringList &lines);

} // namespace MimeText
