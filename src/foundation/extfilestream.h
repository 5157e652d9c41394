#pragma once

#include "extfilestreamerror.h"

#include <QString>

namespace qv {

// Open modes, as the suite's stream classes have always taken them: access in the
// low bits, a share mode (kept for callers; this system has no share modes) and
// fmCreate for a new or truncated file.
enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A file stream whose reads and writes return the system error code (errno)
// instead of raising, so a copy loop can tell "disk full" from other failures.
// Opening and creating raise EExtFileStreamError with the file name.
class TExtFileStream {
public:
    TExtFileStream(const QString &fileName, unsigned mode, unsigned rights = 0666);
    ~TExtFileStream();
    TExtFileStream(const TExtFileStream &) = delete;
    TExtFileStream &operator=(const TExtFileStream &) = delete;

    // 0 or the error code; the number of bytes done goes to readCount / writeCount.
    int Read(void *buffer, qint64 count, qint64 &readCount);
    int Write(const void *buffer, qint64 count, qint64 &writeCount);
    // Position from the start; -1 on error.
    qint64 Seek(qint64 offset);
    qint64 Size() const;
    // Closes the file early; 0 or the error code (some file systems report write errors only here).
    int Close();

    int Handle() const { return m_fd; }
    QString FileName() const { return FFileName; }

private:
    QString FFileName;
    int m_fd = -1;
};

} // namespace qv
