#pragma once

#include <QString>

#include <exception>

// Byte stream used inside the copy engine: files, memory and device sources alike.
// Reads return -1 on failure with the errno in LastError(); writes raise
// EWriteFileStreamError.
class TStream {
public:
    virtual ~TStream() = default;
    // Reads until count bytes or the end; returns the number read, or -1.
    virtual qint64 Read(char *buffer, qint64 count) = 0;
    // Writes everything or raises EWriteFileStreamError.
    virtual qint64 Write(const char *buffer, qint64 count) = 0;
    virtual qint64 Position() const = 0;
    virtual bool Seek(qint64 pos) = 0;
    virtual qint64 Size() const = 0;
    int LastError() const { return m_lastError; }

protected:
    int m_lastError = 0;
};
