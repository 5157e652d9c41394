/*
 * Holds the whole content in one QByteArray with one position for reads and writes; Data() hands
 * out the bytes without moving that position.
 */
#pragma once

#include "stream.h"

#include <QByteArray>

// A stream over a byte array (intermediate compressed data, tests).
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray &data) : m_data(data) {}

    qint64 Read(char *buffer, qint64 count) override;
    qint64 Write(const char *buffer, qint64 count) override;
    qint64 Position() const override { return m_pos; }
    bool Seek(qint64 pos) override;
    qint64 Size() const override { return m_data.size(); }
    const QByteArray &Data() const { return m_data; }

private:
    QByteArray m_data;
    // Seek keeps it between 0 and the array's size.
    qint64 m_pos = 0;
};
