/*
 * Opens the destination file write-only and raises EWriteFileStreamError carrying errno when the
 * open fails.
 */
#include "writefilestream.h"

#include "writefilestreamerror.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using CopyEngine::EWriteFileStreamError;

TWriteFileStream::TWriteFileStream(const QString &fileName, bool overwrite, quint32 writeMode, unsigned mode)
{
    Q_UNUSED(writeMode) // write-through is done by flushing before verification
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    m_fd = ::open(QFile::encodeName(fileName).constData(), flags, mode);
    if (m_fd < 0)
        throw EWriteFileStreamError(errno);
}
