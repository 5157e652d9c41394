#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Server certificates the user chose to trust although they do not verify: [SmtpTrust] of the
// suite's Quorvane.ini, key "host:port", value the certificate's SHA-256 (64 upper-case hex
// digits). A trust holds only while the server presents exactly that certificate.
namespace SmtpTrust {

struct Entry {
    QString HostPort; // "host:port", host in lower case
    QString Sha256;
    bool operator==(const Entry &) const = default;
};

QString Key(const QString &host, int port);
// SHA-256 of DER bytes as 64 upper-case hexadecimal digits.
QString Fingerprint(const QByteArray &der);
// Upper-cases `text` and drops ":" separators; true when 64 hexadecimal digits remain.
bool NormalizeFingerprint(const QString &text, QString *normalized);
// Splits "host:port" ("[v6]:port" too); false when it is not of that form.
bool ParseHostPort(const QString &text, QString *host, int *port);

// The trusted fingerprint for host and port, or an empty text.
QString Find(const QString &iniFile, const QString &host, int port);
QList<Entry> List(const QString &iniFile);
// Both write the file (atomically); false with *error when it cannot be written or the
// fingerprint is not valid.
bool Add(const QString &iniFile, const QString &host, int port, const QString &sha256,
         QString *error = nullptr);
// True when the entry is gone afterwards (also when it never existed).
bool Remove(const QString &iniFile, const QString &host, int port, QString *error = nullptr);

} // namespace SmtpTrust
