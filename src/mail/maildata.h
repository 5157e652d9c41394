#pragma once

#include <QString>
#include <QStringList>

class TMemIniFile;

// Whether a mail is sent (and whether the log is attached): never, always, only on errors.
enum TMailMode { mmNone = 0, mmAlways = 1, mmError = 2 };
// Packing of the attached log: none, zip, encrypted zip.
enum TZipMode { zmNo = 0, zmYes = 1, zmEncrypt = 2 };

// The mail settings the engine uses to send its notification. Passwords are plain here;
// only their stored form is written to files.
struct TMailData {
    QString SMTP;
    QString Username;
    QString Password;
    QString Sender; // a name, or an address when it contains "@"
    QString ReplyTo;
    QString Recipients;      // comma-separated; "#" prefix: only on errors, "*": switched off
    QString Subject;         // may hold placeholders
    QStringList Attachments; // file paths (which may hold commas)
    QString CryptKey;        // password of the encrypted log zip
    int Port = 25;
    int SecureMode = 0; // 0 none, 1 if available (explicit), 2 required (explicit), 3 implicit
    TMailMode LogMode = mmNone;
    TZipMode ZipMode = zmNo;

    void Clear() { *this = TMailData(); }
    bool operator==(const TMailData &) const = default;
};

// One entry of the recipient list with its mark.
enum TRecipientState { rcAlways, rcOnError, rcOff };
struct TMailRecipient {
    QString Address;
    TRecipientState State = rcAlways;
    bool operator==(const TMailRecipient &) const = default;
};

// Splits the recipient text at commas; blanks around an entry are dropped, empty entries skipped.
QList<TMailRecipient> ParseRecipients(const QString &recipients);
QString JoinRecipients(const QList<TMailRecipient> &recipients);

// The addresses that get a mail: the unmarked ones, and with `error` also the "#" ones.
QStringList RecipientsFor(const TMailData &data, bool error);

// Reads the mail settings from `section`. Missing, unreadable or out-of-range values give the cleared
// state; a legacy SendLog=1 without AttachLog means "always"; an encrypted zip without a
// readable zip password becomes a plain zip; passwords that do not decode read as empty.
void ReadMailData(const TMemIniFile &ini, const QString &section, TMailData &data);

// Why `data` cannot be written unchanged (a password that does not fit the stored form),
// or an empty string.
QString MailDataProblem(const TMailData &data);

// Empties `section` in place (or adds it) and writes the settings; removes SendLog. Writes
// nothing and returns false with *error when a password cannot be stored unchanged.
bool WriteMailData(TMemIniFile &ini, const QString &section, const TMailData &data, QString *error = nullptr);
