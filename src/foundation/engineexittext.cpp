/*
 * Maps the backup engine's exit code to translated text. Only the low byte is switched on, so
 * 0x104 reads as 4, "Errors during backup".
 */
#include "engineexittext.h"

#include "translate.h"

namespace qv {

QString EngineExitText(int exitCode)
{
    switch (exitCode & 0xFF) {
    case 1:
        return _("Task not found");
    case 2:
        return _("Destination path not found");
    case 3:
        return _("Source directory not found");
    case 4:
        return _("Errors during backup");
    case 5:
        return _("The backup was aborted by the user or due to an error");
    case 6:
        return _("Invalid task configuration");
    default:
        return _("Unexpected error");
    }
}

} // namespace qv
