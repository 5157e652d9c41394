/*
 * Turns errno values into readable text, showing the system's message with the code as eight hex
 * digits.
 */
#include "syserrortext.h"
#include "translate.h"

#include <cstring>

namespace qv {

QString SysErrorMessage(int code)
{
    // strerror() invents "Unknown error N"; strerrordesc_np() tells known codes apart.
    if (!strerrordesc_np(code))
        return QString();
    char buf[256];
    // The char* result of the GNU strerror_r() can point to a static string instead of buf, so the
    // returned pointer is converted.
    return QString::fromLocal8Bit(strerror_r(code, buf, sizeof buf));
}

QString SysErrorTextEx(int code)
{
    // 13 gives "0x0000000d"; -1 gives "0xffffffff" through the unsigned cast.
    const QString hex = QStringLiteral("0x%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0'));
    const QString message = SysErrorMessage(code);
    if (message.isEmpty())
        return _("Error code") + QStringLiteral(" = ") + hex;
    return message + QStringLiteral(" (") + hex + QLatin1Char(')');
}

} // namespace qv
