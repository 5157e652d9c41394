/*
 * Lists the mail keys in their write order and forms numbered attachment key names, for example
 * AttachmentKey(3) gives "Attachment3".
 */
#include "mailkeys.h"

const std::vector<const TaskKey *> &MailKeys::Written()
{
    static const std::vector<const TaskKey *> keys{&SMTP,   &Port,      &Username,   &Password,
                                                   &Sender, &ReplyTo,   &Recipients, &Subject,
                                                   &UseTLS, &AttachLog, &AsZip,      &Encrypt};
    return keys;
}

QString MailKeys::AttachmentKey(int index)
{
    return Attachment.Name() + QString::number(index);
}
