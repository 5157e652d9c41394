/*
 * Wraps a shared device stream as a forward-only TStream that counts the bytes it has read.
 */
#pragma once

#include "filestream.h"
#include "stream.h"

#include <memory>

// Read-only TStream over a device stream.
class TDeviceSourceStream : public TStream {
public:
    explicit TDeviceSourceStream(std::shared_ptr<IFileStream> source) : m_source(std::move(source)) {}

    qint64 Read(char *buffer, qint64 count) override;
    qint64 Write(const char *buffer, qint64 count) override;
    qint64 Position() const override { return m_pos; }
    // There is no repositioning: a seek succeeds only to where the stream already is, and the size
    // is reported as unknown (-1).
    bool Seek(qint64 pos) override { return pos == m_pos; }
    qint64 Size() const override { return -1; }

private:
    std::shared_ptr<IFileStream> m_source;
    qint64 m_pos = 0;
};
