#pragma once

#include "filestream.h"

#include <QByteArray>

// A device stream over bytes in memory: the stand-in for a device in tests. It can be told
// to fail after a number of bytes and to hand out short reads, as real devices do.
class TMemoryFileStream : public IFileStream {
public:
    explicit TMemoryFileStream(const QByteArray &data, qint64 failAfter = -1, qint64 maxChunk = 0)
        : m_data(data), m_failAfter(failAfter), m_maxChunk(maxChunk)
    {
    }
    qint64 Read(char *buffer, qint64 count) override;
    int Commit() override
    {
        ++commits;
        return 0;
    }
    int commits = 0;

private:
    QByteArray m_data;
    qint64 m_pos = 0;
    qint64 m_failAfter;
    qint64 m_maxChunk;
};
