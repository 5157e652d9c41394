/*
 * Fills the "%s" of the translated message with the file name, and hands the name and reason to
 * the base.
 */
#include "writefilestreamerror.h"

#include "translate.h"

EWriteFileStreamError::EWriteFileStreamError(const QString &fileName, const QString &reason)
    : EFileStreamError(_("Error writing to \"%s\"").replace(QLatin1String("%s"), fileName), fileName, reason)
{
}
