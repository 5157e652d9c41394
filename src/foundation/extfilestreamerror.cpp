#include "extfilestreamerror.h"
#include "syserrortext.h"

namespace qv {

// Keeps the errno value and passes its system text to the base as Reason().
EExtFileStreamError::EExtFileStreamError(const QString &message, const QString &fileName, int error)
    : EFileStreamError(message, fileName, SysErrorMessage(error)), FError(error)
{
}

} // namespace qv
