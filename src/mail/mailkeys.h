#pragma once

#include "tasks/taskkeys.h"

#include <vector>

// The keys of a mail settings section (a task file's [Mail], or any section a caller names),
// defined once; `Written()` is the order in which they are written.
namespace MailKeys {
inline const TaskKey SMTP{"", "SMTP", QString()};
inline const TaskKey Port{"", "Port", 25};
inline const TaskKey Username{"", "Username", QString()};
inline const TaskKey Password{"", "Password", QString()};
inline const TaskKey Sender{"", "Sender", QString()};
inline const TaskKey ReplyTo{"", "ReplyTo", QString()};
inline const TaskKey Recipients{"", "Recipients", QString()};
inline const TaskKey Subject{"", "Subject", QString()};
inline const TaskKey UseTLS{"", "UseTLS", 0};
inline const TaskKey AttachLog{"", "AttachLog", 0};
inline const TaskKey AsZip{"", "AsZip", 0};
inline const TaskKey Encrypt{"", "Encrypt", QString()};
// Numbered from 0 without padding: Attachment0, Attachment1, ...
inline const TaskKey Attachment{"", "Attachment", QString()};
// An older Boolean form of AttachLog: read, and removed when the section is written.
inline const TaskKey SendLog{"", "SendLog", 0};

// Attachment keys read back (the engine reads no more).
inline constexpr int MaxAttachments = 10;

const std::vector<const TaskKey *> &Written(); // SMTP .. Encrypt, then the attachments
QString AttachmentKey(int index);              // "Attachment0" ..

// The known mail addresses in the suite's main settings file (offered for sender and
// reply-to): section MailTo, keys Address0, Address1, ...
inline const QString MailToSection = QStringLiteral("MailTo");
inline const QString AddressPrefix = QStringLiteral("Address");
} // namespace MailKeys
