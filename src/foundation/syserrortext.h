#pragma once

#include <QString>

namespace qv {

// The system's message for an errno value (in the user's language), or an empty
// text when the system knows no message for it.
QString SysErrorMessage(int code);

// The system's message followed by " (0x0000000d)"; for unknown codes
// "Error code = 0x0000000d".
QString SysErrorTextEx(int code);

} // namespace qv
