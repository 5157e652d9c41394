/*
 * Converts between raw inotify bytes and Record values, copying each 32-bit header field with
 * memcpy so the data need not be aligned.
 */
#include "inotifyrecord.h"

#include <cstring>

namespace ino {

qsizetype DecodeRecords(const char *data, qsizetype size, QList<Record> *out)
{
    qsizetype pos = 0;
    while (size - pos >= HeaderSize) {
        int32_t wd;
        uint32_t mask, cookie, len;
        std::memcpy(&wd, data + pos, 4);
        std::memcpy(&mask, data + pos + 4, 4);
        std::memcpy(&cookie, data + pos + 8, 4);
        std::memcpy(&len, data + pos + 12, 4);
        // Stops at a record whose name runs past the data, so pos counts only whole records and
        // the caller can keep the tail for the next read.
        if (len > uint64_t(size - pos - HeaderSize))
            break;
        const char *name = data + pos + HeaderSize;
        qsizetype nameLen = qstrnlen(name, len);
        out->append(Record{wd, mask, cookie, QByteArray(name, nameLen)});
        pos += HeaderSize + len;
    }
    return pos;
}

QByteArray EncodeRecord(int wd, uint32_t mask, uint32_t cookie, const QByteArray &name)
{
    uint32_t len = 0;
    if (!name.isEmpty())
        len = uint32_t((name.size() + 1 + HeaderSize - 1) / HeaderSize * HeaderSize);
    QByteArray r(HeaderSize + len, '\0');
    int32_t w = wd;
    std::memcpy(r.data(), &w, 4);
    std::memcpy(r.data() + 4, &mask, 4);
    std::memcpy(r.data() + 8, &cookie, 4);
    std::memcpy(r.data() + 12, &len, 4);
    std::memcpy(r.data() + HeaderSize, name.constData(), name.size());
    return r;
}

} // namespace ino
