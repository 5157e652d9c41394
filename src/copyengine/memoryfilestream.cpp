/*
 * Serves reads from the held bytes, cut short by the chunk limit and by the failure point; once
 * the position reaches that point, reads return -EIO.
 */
#include "memoryfilestream.h"

#include <cerrno>
#include <cstring>

qint64 TMemoryFileStream::Read(char *buffer, qint64 count)
{
    if (m_failAfter >= 0 && m_pos >= m_failAfter)
        return -EIO;
    qint64 n = qMin(count, qint64(m_data.size()) - m_pos);
    if (m_maxChunk > 0)
        n = qMin(n, m_maxChunk);
    if (m_failAfter >= 0)
        n = qMin(n, m_failAfter - m_pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}
