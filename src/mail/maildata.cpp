/*
 * Reads and writes TMailData in a TMemIniFile section through the MailKeys key table. It also
 * converts the comma-separated recipient list, in which "#" marks an on-error recipient and "*"
 * one that is off. Reading clears the data, then applies each key's default, range checks and
 * stored-password decoding. Writing encodes both passwords first and returns false, without
 * touching the file, when either cannot be encoded.
 */
#include "maildata.h"

#include "foundation/meminifile.h"
#include "foundation/translate.h"
#include "mailkeys.h"
#include "storedpassword.h"

#include <QHash>

namespace {

namespace K = MailKeys;

QString readString(const TMemIniFile &ini, const QString &section, const TaskKey &key)
{
    // A missing key gives the key's own default value, converted to text.
    return ini.ReadString(section, key.Name(), key.defaultValue.toString());
}

int readInt(const TMemIniFile &ini, const QString &section, const TaskKey &key)
{
    return ini.ReadInteger(section, key.Name(), key.defaultValue.toInt());
}

// A stored number outside 0..highest reads as the default, as an unreadable one does.
int readInRange(const TMemIniFile &ini, const QString &section, const TaskKey &key, int highest)
{
    // For example, a stored Port of 70000 is above 65535 and reads as the Port key's default.
    const int value = readInt(ini, section, key);
    return value >= 0 && value <= highest ? value : key.defaultValue.toInt();
}

} // namespace

QList<TMailRecipient> ParseRecipients(const QString &recipients)
{
    QList<TMailRecipient> list;
    // The list is split at every comma. Empty entries, such as the one between ",,", give an empty
    // address and are dropped.
    for (const QString &part : recipients.split(QLatin1Char(','))) {
        QString entry = part.trimmed();
        TMailRecipient r;
        // Only one prefix is removed, so "#*a" is an on-error recipient with the address "*a".
        // Without a prefix, r keeps the State a TMailRecipient starts with.
        if (entry.startsWith(QLatin1Char('#'))) {
            r.State = rcOnError;
            entry.remove(0, 1);
        } else if (entry.startsWith(QLatin1Char('*'))) {
            r.State = rcOff;
            entry.remove(0, 1);
        }
        // The entry is trimmed again after the prefix, so "# a@b" gives "a@b".
        r.Address = entry.trimmed();
        if (!r.Address.isEmpty())
            list.append(r);
    }
    return list;
}

QString JoinRecipients(const QList<TMailRecipient> &recipients)
{
    QStringList parts;
    for (const TMailRecipient &r : recipients) {
        if (r.Address.isEmpty())
            continue;
        // Any state other than rcOnError and rcOff gets no prefix. Entries with an empty address
        // are skipped, so joining and parsing again loses none that count.
        const QString prefix = r.State == rcOnError ? QStringLiteral("#")
                               : r.State == rcOff   ? QStringLiteral("*")
                                                    : QString();
        parts.append(prefix + r.Address);
    }
    return parts.join(QLatin1Char(','));
}

QStringList RecipientsFor(const TMailData &data, bool error)
{
    QStringList addresses;
    // rcAlways recipients are always included, rcOnError ones only when error is true, and rcOff
    // ones never.
    for (const TMailRecipient &r : ParseRecipients(data.Recipients))
        if (r.State == rcAlways || (error && r.State == rcOnError))
            addresses.append(r.Address);
    return addresses;
}

void ReadMailData(const TMemIniFile &ini, const QString &section, TMailData &data)
{
    // Clearing first keeps attachments and other values from an earlier read from carrying over.
    data.Clear();
    data.SMTP = readString(ini, section, K::SMTP);
    data.Port = readInRange(ini, section, K::Port, 65535);
    data.Username = readString(ini, section, K::Username);
    data.Password = DecodeStoredPassword(readString(ini, section, K::Password));
    data.Sender = readString(ini, section, K::Sender);
    data.ReplyTo = readString(ini, section, K::ReplyTo);
    data.Recipients = readString(ini, section, K::Recipients);
    data.Subject = readString(ini, section, K::Subject);
    data.SecureMode = readInRange(ini, section, K::UseTLS, 3);
    data.LogMode = TMailMode(readInRange(ini, section, K::AttachLog, mmError));
    // When AttachLog reads as mmNone, a true SendLog flag raises the log mode to mmAlways.
    if (data.LogMode == mmNone && ini.ReadBool(section, K::SendLog.Name(), false))
        data.LogMode = mmAlways;
    data.CryptKey = DecodeStoredPassword(readString(ini, section, K::Encrypt));
    data.ZipMode = TZipMode(readInRange(ini, section, K::AsZip, zmEncrypt));
    // An encrypted zip without a key falls back to an ordinary zip.
    if (data.ZipMode == zmEncrypt && data.CryptKey.isEmpty())
        data.ZipMode = zmYes;
    // Empty attachment keys are skipped, so gaps in the numbering close up in the list.
    for (int i = 0; i < K::MaxAttachments; ++i) {
        const QString path = ini.ReadString(section, K::AttachmentKey(i), QString());
        if (!path.isEmpty())
            data.Attachments.append(path);
    }
}

QString MailDataProblem(const TMailData &data)
{
    // The password's problem takes precedence; the key is checked only when the password has none.
    QString problem = StoredPasswordProblem(data.Password);
    if (problem.isEmpty())
        problem = StoredPasswordProblem(data.CryptKey);
    return problem;
}

bool WriteMailData(TMemIniFile &ini, const QString &section, const TMailData &data, QString *error)
{
    QString problem;
    const QString password = EncodeStoredPassword(data.Password, &problem);
    // The crypt key is encoded only after the password succeeded, so `error` reports the first
    // problem.
    const QString cryptKey = problem.isEmpty() ? EncodeStoredPassword(data.CryptKey, &problem) : QString();
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }

    // Emptied rather than erased, so the section keeps its place in the file.
    if (ini.SectionExists(section))
        ini.EraseSectionValues(section);
    // Values are erased only after both encodings succeeded, so a failure leaves the section as it
    // was. A key in Written() that is missing from this map is written as an empty string.
    const QHash<const TaskKey *, QString> values{
        {&K::SMTP, data.SMTP},
        {&K::Port, QString::number(data.Port)},
        {&K::Username, data.Username},
        {&K::Password, password},
        {&K::Sender, data.Sender},
        {&K::ReplyTo, data.ReplyTo},
        {&K::Recipients, data.Recipients},
        {&K::Subject, data.Subject},
        {&K::UseTLS, QString::number(data.SecureMode)},
        {&K::AttachLog, QString::number(int(data.LogMode))},
        {&K::AsZip, QString::number(int(data.ZipMode))},
        {&K::Encrypt, cryptKey},
    };
    // Written() decides which keys are written and in what order.
    for (const TaskKey *key : K::Written())
        ini.WriteString(section, key->Name(), values.value(key));
    // Attachments are numbered again from 0, skipping empty paths: {"a", "", "b"} is written under
    // keys 0 and 1.
    int number = 0;
    for (const QString &path : data.Attachments)
        if (!path.isEmpty())
            ini.WriteString(section, K::AttachmentKey(number++), path);
    // With SendLog deleted, the next ReadMailData takes the log mode from AttachLog alone.
    ini.DeleteKey(section, K::SendLog.Name());
    return true;
}
