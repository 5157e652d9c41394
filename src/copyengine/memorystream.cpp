/*
 * Reads and writes share one position.
 */
#include "memorystream.h"

#include <cstring>

qint64 TMemoryStream::Read(char *buffer, qint64 count)
{
    const qint64 n = qMin(count, qint64(m_data.size()) - m_pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

qint64 TMemoryStream::Write(const char *buffer, qint64 count)
{
    // A write past the end grows the array first, so writing at the size appends.
    if (m_pos + count > m_data.size())
        m_data.resize(m_pos + count);
    std::memcpy(m_data.data() + m_pos, buffer, size_t(count));
    m_pos += count;
    return count;
}

bool TMemoryStream::Seek(qint64 pos)
{
    if (pos < 0 || pos > m_data.size())
        return false;
    m_pos = pos;
    return true;
}
