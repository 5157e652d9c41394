/*
 * Stores and looks up per-server certificate overrides in one INI section, where each key comes
 * from Key() and each value is a normalized SHA-256 fingerprint. Find and List read the file
 * without changing it and skip values that do not normalize, so a damaged entry never matches. Add
 * and Remove load the whole file, change one key and save it, turning a stream error into error
 * text through save(). The session's certificate check compares Fingerprint() of the presented
 * certificate with Find().
 */
#include "smtptrust.h"

#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace SmtpTrust {

namespace {

const QString kSection = QStringLiteral("SmtpTrust");

// Accepts only upper-case digits, so callers must upper-case the text before checking it.
bool isHex(const QString &text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

bool save(TUnicodeIniFile &ini, QString *error)
{
    try {
        ini.Save();
        return true;
    } catch (const EFileStreamError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

} // namespace

// Example: " Mail.Host ", 465 gives "mail.host:465"; "::1", 25 gives "[::1]:25". An address
// already bracketed, "[::1]", keeps its brackets and gives "[::1]:25".
QString Key(const QString &host, int port)
{
    const QString h = host.trimmed().toLower();
    // An IPv6 address keeps its brackets so the port stays recognisable.
    if (h.contains(u':') && !h.startsWith(u'['))
        return QStringLiteral("[") + h + QStringLiteral("]:") + QString::number(port);
    return h + u':' + QString::number(port);
}

QString Fingerprint(const QByteArray &der)
{
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().toUpper());
}

// Example: "ab:cd:…" with 32 colon-separated pairs becomes 64 upper-case digits. Fewer or more
// digits, or any other character, is rejected, and *normalized is left untouched.
bool NormalizeFingerprint(const QString &text, QString *normalized)
{
    QString t = text.trimmed().toUpper();
    t.remove(u':');
    if (t.size() != 64 || !isHex(t))
        return false;
    if (normalized)
        *normalized = t;
    return true;
}

// The last colon separates the port. "[::1]:587" gives host "::1" and port 587, while "::1:587" is
// refused because an unbracketed host may not contain a colon. Hosts with a space or '=' are
// refused because they would break the INI key.
bool ParseHostPort(const QString &text, QString *host, int *port)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString h = t.left(colon);
    if (h.startsWith(u'[')) {
        if (!h.endsWith(u']'))
            return false;
        h = h.mid(1, h.size() - 2);
    } else if (h.contains(u':')) {
        return false;
    }
    bool ok = false;
    const int p = t.mid(colon + 1).toInt(&ok);
    if (!ok || p < 1 || p > 65535 || h.isEmpty() || h.contains(u' ') || h.contains(u'='))
        return false;
    if (host)
        *host = h;
    if (port)
        *port = p;
    return true;
}

// A missing file or a malformed value both give an empty text, which the caller treats as no
// trust.
QString Find(const QString &iniFile, const QString &host, int port)
{
    if (iniFile.isEmpty() || !QFileInfo(iniFile).isFile())
        return QString();
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniFile);
    QString value;
    return NormalizeFingerprint(ini.ReadString(kSection, Key(host, port), QString()), &value) ? value
                                                                                              : QString();
}

QList<Entry> List(const QString &iniFile)
{
    QList<Entry> entries;
    if (iniFile.isEmpty() || !QFileInfo(iniFile).isFile())
        return entries;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniFile);
    for (const QString &key : ini.ReadSection(kSection)) {
        QString value;
        if (NormalizeFingerprint(ini.ReadString(kSection, key, QString()), &value))
            entries.append({key, value});
    }
    return entries;
}

// The fingerprint is checked before any file work, so an invalid one leaves the disk unchanged.
bool Add(const QString &iniFile, const QString &host, int port, const QString &sha256, QString *error)
{
    QString value;
    if (!NormalizeFingerprint(sha256, &value)) {
        if (error)
            *error = _("A SHA-256 fingerprint has 64 hexadecimal digits.");
        return false;
    }
    // The settings folder of a fresh account may not exist yet.
    const QString folder = QFileInfo(iniFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QString(_("The folder \"%1\" cannot be created.")).arg(folder);
        return false;
    }
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniFile, false);
    // A settings file that could not be read must not be replaced by one holding only this key.
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = QString(_("Cannot read \"%1\": %2")).arg(iniFile, ini.LoadError());
        return false;
    }
    ini.WriteString(kSection, Key(host, port), value);
    return save(ini, error);
}

// A missing file or key already means the entry is absent, so both return true without saving.
bool Remove(const QString &iniFile, const QString &host, int port, QString *error)
{
    if (!QFileInfo(iniFile).isFile())
        return true;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniFile, false);
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = QString(_("Cannot read \"%1\": %2")).arg(iniFile, ini.LoadError());
        return false;
    }
    if (!ini.ValueExists(kSection, Key(host, port)))
        return true;
    ini.DeleteKey(kSection, Key(host, port));
    return save(ini, error);
}

} // namespace SmtpTrust
