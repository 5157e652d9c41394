#pragma once

#include "filestreamerror.h"

// A file could not be created or written: "Error writing to "<file>"".
class EWriteFileStreamError : public EFileStreamError {
public:
    explicit EWriteFileStreamError(const QString &fileName, const QString &reason = QString());
};
