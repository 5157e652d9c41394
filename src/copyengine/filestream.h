#pragma once

#include <QtGlobal>

// A source stream handed over by the device layer: read sequentially, then committed.
// Shared between the device object and the copy worker that reads it.
class IFileStream {
public:
    virtual ~IFileStream() = default;
    // Reads up to count bytes; returns the number read (0 at the end) or a negative
    // system error code (-errno) on failure.
    virtual qint64 Read(char *buffer, qint64 count) = 0;
    // Ends the transfer; errors are reported as a negative code and ignored by the copy engine.
    virtual int Commit() { return 0; }
};
