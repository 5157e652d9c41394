#include "storedcopyinfo.h"

#include "zipformat.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <sys/stat.h>

namespace {

// Room for the longest header the engine writes: fixed part, extra fields and a name.
constexpr qint64 kHeaderProbe = 30 + 0xFFFF + 0xFFFF;

// The sizes are patched into the header when the data are complete; a header still
// holding zeros where data followed, or a file shorter than its header says, is a copy
// that never finished.
bool readGzInfo(const QByteArray &h, qint64 fileSize, TStoredCopyInfo *info)
{
    if (h.size() < 12 || uchar(h[0]) != 0x1F || uchar(h[1]) != 0x8B || h[2] != 8)
        return false;
    const uchar flags = uchar(h[3]);
    if (!(flags & 0x04))
        return false; // no extra field: not written by the engine
    const qint64 xlen = GetLE16(h.constData() + 10);
    if (12 + xlen > h.size())
        return false;
    qint64 pos = 12;
    const qint64 end = 12 + xlen;
    while (pos + 4 <= end) {
        const quint16 id = GetLE16(h.constData() + pos);
        const qint64 len = GetLE16(h.constData() + pos + 2);
        if (pos + 4 + len > end)
            return false;
        if (id == 1 && len >= 16) {
            const qint64 csize = qint64(GetLE64(h.constData() + pos + 4));
            const qint64 usize = qint64(GetLE64(h.constData() + pos + 12));
            // Deflate output and encrypted data are never empty.
            if (csize <= 0 || usize < 0)
                return false;
            qint64 dataStart = end;
            for (const uchar field : {uchar(0x08), uchar(0x10)}) {
                if (!(flags & field))
                    continue;
                const qsizetype zero = h.indexOf('\0', dataStart);
                if (zero < 0)
                    return false;
                dataStart = zero + 1;
            }
            if (flags & 0x02)
                dataStart += 2;
            // Exactly header, data and trailer: anything shorter was cut off.
            if (fileSize != dataStart + csize + 8)
                return false;
            info->size = usize;
            info->modTime = GetLE32(h.constData() + 4);
            return true;
        }
        pos += 4 + len;
    }
    return false;
}

qint64 dosTimeToUnix(quint32 dos)
{
    const QDate date(int((dos >> 25) + 1980), int((dos >> 21) & 0xF), int((dos >> 16) & 0x1F));
    const QTime time(int((dos >> 11) & 0x1F), int((dos >> 5) & 0x3F), int((dos & 0x1F) * 2));
    const QDateTime dt(date, time, Qt::LocalTime);
    return dt.isValid() ? dt.toSecsSinceEpoch() : -1;
}

bool readZipInfo(const QByteArray &h, const QByteArray &tail, qint64 fileSize, TStoredCopyInfo *info)
{
    if (h.size() < 30 || GetLE32(h.constData()) != kZipLocalSig)
        return false;
    const char *p = h.constData();
    const quint16 flag = GetLE16(p + 6);
    if (flag & 0x0008)
        return false; // sizes after the data: not the engine's form
    qint64 csize = GetLE32(p + 18);
    qint64 usize = GetLE32(p + 22);
    const qint64 nameLen = GetLE16(p + 26), extraLen = GetLE16(p + 28);
    const qint64 dataStart = 30 + nameLen + extraLen;
    if (dataStart > h.size())
        return false;
    const bool usize64 = usize == 0xFFFFFFFFLL, csize64 = csize == 0xFFFFFFFFLL;
    bool found64 = false;
    qint64 pos = 30 + nameLen;
    while (pos + 4 <= dataStart) {
        const quint16 id = GetLE16(p + pos);
        const qint64 len = GetLE16(p + pos + 2);
        if (pos + 4 + len > dataStart)
            return false;
        if (id == kZip64ExtraId) {
            qint64 at = pos + 4;
            if (usize64 && len >= 8) {
                usize = qint64(GetLE64(p + at));
                at += 8;
            }
            if (csize64 && at + 8 <= pos + 4 + len)
                csize = qint64(GetLE64(p + at));
            found64 = true;
        }
        pos += 4 + len;
    }
    if ((usize64 || csize64) && !found64)
        return false;
    // A copy in progress still has zero sizes; a finished one ends with its directory.
    if (usize < 0 || csize < 0 || (usize > 0 && csize == 0) || fileSize < dataStart + csize + 46 + 22)
        return false;
    // The engine ends the file with an end record without comment that points right behind the data.
    if (tail.size() != 22 || GetLE32(tail.constData()) != kZipEndSig)
        return false;
    const qint64 cdOffset = GetLE32(tail.constData() + 16);
    if (cdOffset != 0xFFFFFFFFLL &&
        (cdOffset != dataStart + csize || cdOffset + qint64(GetLE32(tail.constData() + 12)) != fileSize - 22))
        return false;
    const qint64 modTime = dosTimeToUnix(GetLE32(p + 10));
    if (modTime < 0)
        return false;
    info->size = usize;
    info->modTime = modTime;
    return true;
}

} // namespace

bool ReadStoredCopyInfo(const QString &path, int compress, TStoredCopyInfo *info)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (compress == 0) {
        info->size = st.st_size;
        info->modTime = st.st_mtim.tv_sec;
        return true;
    }
    if (compress != 1 && compress != 2)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(qMin<qint64>(kHeaderProbe, st.st_size));
    QByteArray tail;
    if (compress == 2 && st.st_size >= 22 && f.seek(st.st_size - 22))
        tail = f.read(22);
    TStoredCopyInfo found;
    const bool ok = compress == 1 ? readGzInfo(header, st.st_size, &found)
                                  : readZipInfo(header, tail, st.st_size, &found);
    if (ok)
        *info = found;
    return ok;
}
