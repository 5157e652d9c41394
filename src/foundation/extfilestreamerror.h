#pragma once

#include "filestreamerror.h"

#include <QString>

namespace qv {

// Raised by TExtFileStream: the message names the file, `FError` is the errno value,
// Reason() the system's text for it.
class EExtFileStreamError : public EFileStreamError {
public:
    EExtFileStreamError(const QString &message, const QString &fileName, int error);

    int ErrorCode() const { return FError; }

private:
    int FError;
};

// Raised by CopyFileWithTime.
class ECopyError : public EExtFileStreamError {
public:
    using EExtFileStreamError::EExtFileStreamError;
};

} // namespace qv
