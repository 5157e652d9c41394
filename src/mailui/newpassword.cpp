/*
 * Fills in the shared password-dialog options for a new stored password and runs the dialog with
 * them, so NewPassword and callers that adapt the dialog get the same rules.
 */
#include "newpassword.h"

#include "mail/passwordquality.h"
#include "mail/storedpassword.h"

bool NewPassword(QWidget *parent, const QString &title, QString &password, bool confirm, bool showText,
                 int minLength)
{
    return qv::PasswordDialog::getPassword(parent, NewPasswordOptions(title, confirm, showText, minLength),
                                           password);
}

qv::PasswordDialog::Options NewPasswordOptions(const QString &title, bool confirm, bool showText,
                                               int minLength)
{
    qv::PasswordDialog::Options o;
    o.title = title;
    o.confirm = confirm;
    o.showText = showText;
    o.minLength = minLength;
    // The minimum length is only enforced when the password must be typed twice.
    o.enforceMinLength = confirm;
    o.quality = PasswordQuality;
    o.validator = [](const QString &text) { return StoredPasswordProblem(text); };
    return o;
}
