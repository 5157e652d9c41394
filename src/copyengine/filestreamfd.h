#pragma once

#include "stream.h"

#include <sys/stat.h>

// A file opened through a descriptor, for reading and for the engine's own writes.
class TFdStream : public TStream {
public:
    TFdStream() = default;
    ~TFdStream() override;
    TFdStream(const TFdStream &) = delete;
    TFdStream &operator=(const TFdStream &) = delete;

    // Opens an existing file for reading; errno or 0. Non-regular files are refused
    // (a folder gives EISDIR, a pipe or device EINVAL), so a copy never blocks on them.
    // `info`, when given, receives the opened file's status.
    int OpenRead(const QString &path, struct stat *info = nullptr);
    // Opens for reading and writing (patching headers); errno or 0.
    int OpenReadWrite(const QString &path);

    qint64 Read(char *buffer, qint64 count) override;
    qint64 Write(const char *buffer, qint64 count) override;
    qint64 Position() const override { return m_pos; }
    bool Seek(qint64 pos) override;
    qint64 Size() const override;

    // Flushes the data to the disk; errno or 0.
    int Flush();
    // Drops the file's pages from the cache, so a later read sees what reached the disk.
    void DropCache();
    // errno or 0.
    int Close();
    int Handle() const { return m_fd; }

protected:
    int m_fd = -1;
    qint64 m_pos = 0;
};
