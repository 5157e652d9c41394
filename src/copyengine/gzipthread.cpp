/*
 * Writes a source file as a gzip member and can check the result. GzCompress writes a header whose
 * extra field reserves two 64-bit sizes (and, when encrypting, a key mode), deflates through one
 * of the three paths CompressData chooses, appends the CRC and 32-bit size trailer and seeks back
 * to patch the sizes. With encryption the deflated data go first into a memory or unnamed
 * temporary stream and are then encrypted into the destination. GzVerify rereads the written file
 * and compares it with the CRC and count compression left in FCrc and UTotal, so it must run after
 * GzCompress.
 */
#include "gzipthread.h"

#include "encryption.h"
#include "fileerrors.h"
#include "fileprops.h"
#include "filestreamfd.h"
#include "foundation/translate.h"
#include "memorystream.h"
#include "paralleldeflate.h"
#include "zipformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <libdeflate.h>
#include <memory>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

int zlibLevel(TZCompressionLevel level)
{
    switch (level) {
    case zcNone:
        return 0;
    case zcFastest:
        return 1;
    case zcMax:
        return 9;
    default:
        // Anything else, the default level included, maps to zlib's -1, which CompressWhole turns
        // into libdeflate level 6.
        return Z_DEFAULT_COMPRESSION;
    }
}

// An unnamed temporary file for large intermediate data: it disappears with its descriptor,
// also when the program dies, and two workers can never collide on its name.
class TTempFileStream : public TFdStream {
public:
    int Create(const QString &dir)
    {
        // O_TMPFILE creates a file with no name in the folder; where the file system refuses it, a
        // named file is used instead.
        m_fd = ::open(QFile::encodeName(dir).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return 0;
        // The name is appended to dir as it stands, so dir needs its trailing slash; the suffix
        // length 4 given to mkostemps keeps ".tmp" after the six X's.
        QByteArray name = QFile::encodeName(dir + QStringLiteral("encrypt-XXXXXX.tmp"));
        m_fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
        if (m_fd < 0)
            return errno;
        ::unlink(name.constData());
        return 0;
    }
};

// One whole-buffer compressor per thread and level: setting one up costs more than
// compressing a small file.
libdeflate_compressor *wholeBufferCompressor(int level)
{
    struct Deleter {
        void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
    };
    thread_local std::unique_ptr<libdeflate_compressor, Deleter> compressor;
    thread_local int compressorLevel = -1;
    // The cached compressor is replaced when the level changes; a failed allocation resets the
    // level to -1 so the next call tries again.
    if (!compressor || compressorLevel != level) {
        compressor.reset(libdeflate_alloc_compressor(level));
        compressorLevel = compressor ? level : -1;
    }
    return compressor.get();
}

} // namespace

TGZipThread::TGZipThread(const QString &ASourceName, const QString &ADestName, TEncryption *AEncryption,
                         bool ASuspend, int ABufSize, QThread::Priority APriority)
    : TCopyThread(ASourceName, ADestName, true, ABufSize, APriority)
{
    // Settings go in before Start, so the worker thread sees them from its first step.
    initGz(AEncryption);
    if (AEncryption)
        AEncryption->SetEvent(&FEvent);
    FName = QFileInfo(ASourceName).fileName();
    if (!ASuspend)
        Start();
}

TGZipThread::TGZipThread(const TFileData &ASource, const QString &ADestName, TEncryption *AEncryption,
                         bool ASuspend, QThread::Priority APriority)
    : TCopyThread(ASource, ADestName, true, APriority)
{
    initGz(AEncryption);
    FName = ASource.FileName;
    if (!ASuspend)
        Start();
}

void TGZipThread::initGz(TEncryption *encryption)
{
    FCompress = true;
    FErrFlag = CopyError::GZip;
    FCrypting = encryption;
}

void TGZipThread::SizeBuffers(qint64 size)
{
    TCopyThread::SizeBuffers(size);
    // The output buffer matches the input buffer, so the streaming path drains deflate in pieces
    // of that size and CompressWhole grows it only when its bound is larger.
    m_outBuffer.resize(FBuffer.size());
}

TGZipThread::~TGZipThread()
{
    StopWorker();
}

void TGZipThread::SetCompressionLevel(TZCompressionLevel level)
{
    FCompLevel = level;
    m_deflateLevel = zlibLevel(level);
}

void TGZipThread::Execute()
{
    if (FVerify)
        SetNoWriteCache(true);
    int rc = GzCompress();
    // Verification runs only after a successful compression, and Finish gets the code of whichever
    // step failed first.
    if (rc == 0 && FVerify)
        rc = GzVerify();
    Finish(rc);
}

bool TGZipThread::writeBytes(TStream *dest, const QByteArray &bytes, int *rc)
{
    *rc = WriteTo(dest, bytes.constData(), bytes.size());
    return *rc == 0;
}

int TGZipThread::CompressWhole(TStream *dest, bool speedLimit)
{
    FEvent.Wait();
    const qint64 n = SrcSize;
    // The whole source is read in one go; CompressData chooses this path only when it fits in
    // FBuffer and is shorter than FBufSize.
    if (const int rc = FillExactly(sSource.get(), n))
        return rc;
    UTotal += n;
    DoProgress(acCompress, UTotal, speedLimit);
    FCrc = quint32(crc32_z(FCrc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
    libdeflate_compressor *c = wholeBufferCompressor(m_deflateLevel < 0 ? 6 : m_deflateLevel);
    if (!c) {
        FSysErrMsg = SysErrorText(ENOMEM);
        return CopyError::WriteFailed;
    }
    // The bound is the largest output libdeflate can produce for n bytes, so a buffer of that size
    // suffices; a result of 0 is still reported as out of memory.
    const size_t bound = libdeflate_deflate_compress_bound(c, size_t(n));
    if (m_outBuffer.size() < qsizetype(bound))
        m_outBuffer.resize(qsizetype(bound));
    const size_t produced =
        libdeflate_deflate_compress(c, FBuffer.constData(), size_t(n), m_outBuffer.data(), bound);
    if (produced == 0) {
        FSysErrMsg = SysErrorText(ENOMEM);
        return CopyError::WriteFailed;
    }
    if (const int rc = WriteTo(dest, m_outBuffer.constData(), qint64(produced)))
        return rc;
    // A break is noticed only after the whole file has been written.
    return UserBreak() ? int(CopyError::UserBreak) : 0;
}

int TGZipThread::CompressParallel(TStream *dest, bool speedLimit)
{
    TParallelDeflate deflater(m_deflateLevel);
    const qint64 startPos = dest->Position();
    int rc = 0;
    // Chunks are taken strictly in input order, so crc32_combine can append each chunk's CRC to
    // FCrc using that chunk's input length.
    auto takeOldest = [&] {
        const TParallelDeflate::Chunk c = deflater.TakeOldest();
        if (!c.Ok) {
            FSysErrMsg = SysErrorText(ENOMEM);
            rc = CopyError::WriteFailed;
            return;
        }
        FCrc = quint32(crc32_combine(FCrc, c.Crc, z_off_t(c.InputSize)));
        rc = WriteTo(dest, c.Data.constData(), c.Data.size());
    };
    // Reading, writing and the CRC's combination stay here; the workers deflate and sum.
    // Each chunk is read straight into the buffer the workers get, saving a copy.
    qint64 remaining = SrcSize;
    qint64 sinceProgress = 0;
    while (rc == 0 && remaining > 0) {
        FEvent.Wait();
        const qint64 n = qMin<qint64>(TParallelDeflate::kChunkSize, remaining);
        QByteArray chunk(n, Qt::Uninitialized);
        const qint64 got = sSource->Read(chunk.data(), n);
        if (got != n) {
            FSysErrMsg = got < 0 ? SysErrorText(sSource->LastError())
                                 : _("The source ended before its size was reached");
            rc = CopyError::ReadFailed;
            break;
        }
        remaining -= n;
        UTotal += n;
        deflater.Push(std::move(chunk), remaining == 0);
        // Draining whenever Pending reaches Window bounds the chunks in flight and with them the
        // memory used.
        while (rc == 0 && deflater.Pending() >= deflater.Window())
            takeOldest();
        sinceProgress += n;
        // Progress is reported about every FBufSize bytes rather than per chunk, and always after
        // the last chunk.
        if (sinceProgress >= qint64(FBufSize) || remaining == 0) {
            sinceProgress = 0;
            DoProgress(acCompress, UTotal, speedLimit);
        }
        if (UserBreak() && rc == 0)
            rc = CopyError::UserBreak;
    }
    while (rc == 0 && deflater.Pending() > 0)
        takeOldest();
    // A nonempty source that produced no output bytes is reported as a full disk.
    if (rc == 0 && dest->Position() == startPos)
        rc = CopyError::DiskFull;
    return rc;
}

int TGZipThread::CompressData(TStream *dest, bool speedLimit)
{
    // Example with FBufSize 1 MiB: a 500 KiB source is compressed whole, one of 4 MiB or more is
    // split over the cores when more than one worker exists, and sizes in between go through
    // streaming zlib.
    if (SrcSize > 0 && SrcSize < qint64(FBufSize) && FBuffer.size() >= SrcSize)
        return CompressWhole(dest, speedLimit);
    // Long inputs are split over the cores; a handful of buffers would not pay for it.
    if (SrcSize >= 4 * qint64(FBufSize) && TParallelDeflate::Workers() > 1)
        return CompressParallel(dest, speedLimit);
    z_stream z{};
    // Window bits -15 give raw deflate with no zlib wrapper, since the gzip header and trailer are
    // written by hand; 8 is zlib's default memory level.
    if (deflateInit2(&z, m_deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        FSysErrMsg = SysErrorText(ENOMEM);
        return CopyError::WriteFailed;
    }
    const qint64 startPos = dest->Position();
    int rc = 0;
    qint64 remaining = SrcSize;
    bool last = false;
    while (rc == 0 && !last) {
        FEvent.Wait();
        // An empty source still runs one round with n 0 and last true, so Z_FINISH emits the empty
        // final block.
        const qint64 n = qMin<qint64>(FBufSize, remaining);
        rc = FillExactly(sSource.get(), n);
        if (rc != 0)
            break;
        remaining -= n;
        last = remaining == 0;
        UTotal += n;
        DoProgress(acCompress, UTotal, speedLimit);
        FCrc = quint32(crc32_z(FCrc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
        z.next_in = reinterpret_cast<Bytef *>(FBuffer.data());
        z.avail_in = uInt(n);
        int zrc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(m_outBuffer.data());
            z.avail_out = uInt(m_outBuffer.size());
            zrc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qint64 produced = m_outBuffer.size() - z.avail_out;
            if (produced > 0 && (rc = WriteTo(dest, m_outBuffer.constData(), produced)) != 0)
                break;
        } while (z.avail_out == 0 || (last && zrc == Z_OK));
        if (UserBreak() && rc == 0)
            rc = CopyError::UserBreak;
    }
    deflateEnd(&z);
    if (rc == 0 && SrcSize > 0 && dest->Position() == startPos)
        rc = CopyError::DiskFull;
    return rc;
}

int TGZipThread::InflateData(TStream *source, TStream *dest, qint64 length, bool speedLimit)
{
    z_stream z{};
    // Raw deflate again, matching what CompressData writes.
    if (inflateInit2(&z, -15) != Z_OK)
        return CopyError::ReadFailed;
    // The input goes through the second half of the work buffers.
    QByteArray in(qsizetype(qMin<quint32>(FBufSize, 0x40000)), '\0');
    qint64 remaining = length;
    qint64 count = 0;
    int rc = 0;
    int zrc = Z_OK;
    while (rc == 0 && zrc != Z_STREAM_END) {
        FEvent.Wait();
        if (z.avail_in == 0) {
            // Never reads past length, so the 8-byte trailer after the data is left alone.
            const qint64 want = qMin<qint64>(in.size(), remaining);
            if (want == 0) {
                FSysErrMsg = _("The compressed data end too early");
                rc = CopyError::VerifyFailed;
                break;
            }
            const qint64 n = source->Read(in.data(), want);
            if (n <= 0) {
                FSysErrMsg = SysErrorText(n < 0 ? source->LastError() : EIO);
                rc = CopyError::ReadFailed;
                break;
            }
            remaining -= n;
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(n);
        }
        z.next_out = reinterpret_cast<Bytef *>(FBuffer.data());
        z.avail_out = uInt(FBuffer.size());
        zrc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible in this round and is not taken as
        // damage.
        if (zrc != Z_OK && zrc != Z_STREAM_END && zrc != Z_BUF_ERROR) {
            FSysErrMsg = _("The compressed data are damaged");
            rc = CopyError::VerifyFailed;
            break;
        }
        const qint64 n = FBuffer.size() - z.avail_out;
        FCrc = quint32(crc32_z(FCrc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
        count += n;
        if (n > 0)
            DoProgress(acUnCompress, count, speedLimit);
        // With dest null, as GzVerify calls it, the output is only summed into FCrc and counted.
        if (dest && n > 0 && (rc = WriteTo(dest, FBuffer.constData(), n)) != 0)
            break;
        UTotal += n;
        if (UserBreak())
            rc = CopyError::UserBreak;
    }
    // The stream must fill its space exactly: bytes after its end are not part of any copy.
    if (rc == 0 && (z.avail_in != 0 || remaining != 0)) {
        // Example: with length 1000 and a stream ending after 990 bytes, 10 bytes stay unread or
        // unconsumed and the check fails.
        FSysErrMsg = _("Data follow the end of the compressed data");
        rc = CopyError::VerifyFailed;
    }
    inflateEnd(&z);
    return rc;
}

int TGZipThread::EncryptErrorCode(TOpResult result)
{
    if (result == orUserBreak)
        return CopyError::UserBreak;
    if (result == orOk)
        return 0;
    // A write error seen by the encryption becomes a write error code with its system text; other
    // failures give EncryptFailed.
    if (FCrypting->LastWriteError() != 0) {
        FSysErrMsg = SysErrorText(FCrypting->LastWriteError());
        return WriteErrorCode(FCrypting->LastWriteError(), CopyError::EncryptFailed);
    }
    return CopyError::EncryptFailed;
}

int TGZipThread::CompressAndEncrypt(bool compress)
{
    // Without compression the source is encrypted straight into the destination.
    if (!compress) {
        UTotal = SrcSize;
        DoProgress(acEncrypt, -SrcSize, false);
        return EncryptErrorCode(
            FCrypting->EncryptStreamEx(sSource.get(), sDest.get(), true, [this] { return UserBreak(); }));
    }
    std::unique_ptr<TStream> intermediate;
    // Compressed data up to kInMemoryLimit stay in memory; larger ones go to an unnamed file in
    // TempDir.
    if (SrcSize > kInMemoryLimit) {
        auto tmp = std::make_unique<TTempFileStream>();
        if (const int err = tmp->Create(TempDir())) {
            FSysErrMsg = SysErrorText(err);
            return CopyError::CreateFailed;
        }
        intermediate = std::move(tmp);
    } else {
        intermediate = std::make_unique<TMemoryStream>();
    }
    DoProgress(acCompress, -SrcSize, false);
    // The keys are derived on the other cores while this one compresses.
    FCrypting->StartPrefetch();
    int rc = CompressData(intermediate.get(), false);
    // UTotal counts the source bytes consumed, so it has to reach SrcSize exactly.
    if (rc == 0 && UTotal != SrcSize) {
        FSysErrMsg = _("The source ended before its size was reached");
        rc = CopyError::ReadFailed;
    }
    if (rc != 0)
        return rc;
    const qint64 size = intermediate->Position();
    DoProgress(acEncrypt, -size, false);
    // The intermediate is rewound, and its written length, taken from Position, is the size
    // announced for encryption.
    intermediate->Seek(0);
    return EncryptErrorCode(
        FCrypting->EncryptStreamEx(intermediate.get(), sDest.get(), true, [this] { return UserBreak(); }));
}

int TGZipThread::GzCompress()
{
    int rc = OpenStreams();
    if (rc != 0) {
        ReleaseStreams(true);
        return rc;
    }
    // -1 means no encryption; otherwise the key mode is stored in the header.
    const int keyMode = FCrypting ? FCrypting->KeyMode() : -1;
    bool utf8 = false;
    const QByteArray name = GzNameBytes(FName, &utf8);
    QByteArray h;
    // Magic 1F 8B and method 8 (deflate); flag 0x04 announces the extra field, 0x08 the stored
    // name, and 0x20 is set when encrypting.
    h.append(char(0x1F)).append(char(0x8B)).append(char(8));
    h.append(char(0x04 | (name.isEmpty() ? 0 : 0x08) | (keyMode >= 0 ? 0x20 : 0)));
    PutLE32(h, quint32(FileTimeToUnixTime(SourceFileData.TimeStamps.LastWriteTime)));
    // XFL is 0; the OS byte is 11 when the name was encoded as UTF-8, else 0.
    h.append(char(0)).append(char(utf8 ? 11 : 0));
    // XLEN covers the sizes subfield (id, length and two 64-bit values: 4 + 16 = 20 bytes) plus 6
    // bytes for the key-mode subfield.
    PutLE16(h, keyMode >= 0 ? 26 : 20);
    PutLE16(h, 1);
    PutLE16(h, 16);
    // Placeholders: the 10-byte fixed header, 2-byte XLEN and 4-byte subfield head put them at
    // offset 16, where the real sizes are written after the data.
    PutLE64(h, 0);
    PutLE64(h, 0);
    if (keyMode >= 0) {
        PutLE16(h, kGzKeyModeId);
        PutLE16(h, 2);
        PutLE16(h, quint32(keyMode));
    }
    if (!name.isEmpty())
        h.append(name).append('\0');
    if (!writeBytes(sDest.get(), h, &rc)) {
        ReleaseStreams(true);
        return rc;
    }
    const qint64 dataStart = sDest->Position();
    if (FCrypting) {
        rc = CompressAndEncrypt(true);
    } else {
        DoProgress(acCompress, -SrcSize, false);
        rc = CompressData(sDest.get(), true);
        if (rc == 0 && UTotal != SrcSize) {
            FSysErrMsg = _("The source ended before its size was reached");
            rc = CopyError::ReadFailed;
        }
    }
    if (rc == 0) {
        // CTotal counts everything between header and trailer, encrypted bytes included.
        CTotal = sDest->Position() - dataStart;
        QByteArray trailer;
        // The CRC field is 0 for encrypted output; ISIZE keeps the size modulo 2^32, while the
        // patched field keeps all 64 bits.
        PutLE32(trailer, FCrypting ? 0 : FCrc);
        PutLE32(trailer, quint32(UTotal));
        QByteArray sizes;
        PutLE64(sizes, quint64(CTotal));
        PutLE64(sizes, quint64(UTotal));
        if (writeBytes(sDest.get(), trailer, &rc) && sDest->Seek(16))
            writeBytes(sDest.get(), sizes, &rc);
    }
    return EndDest(rc, FCopyStorage, FCopyAltStreams, FCopyAcl);
}

int TGZipThread::GzVerify()
{
    TFdStream dest;
    int rc = OpenForVerify(&dest);
    if (rc != 0)
        return rc;
    // Announced before anything is read: the header is part of what is checked.
    DoProgress(acVerify, FCrypting ? -dest.Size() : -UTotal, false);
    // The compression CRC is set aside because the inflate below rebuilds FCrc from zero.
    const quint32 kept = FCrc;
    TGzHeaderInfo info;
    rc = ReadGzHeader(&dest, info);
    if (rc != 0)
        return rc;
    FCrc = 0;
    UTotal = 0;
    // The stored compressed size must span the file minus header and 8-byte trailer: a 1000-byte
    // file with data starting at 40 needs 952.
    if (info.SizesStored && info.CSize != dest.Size() - info.DataStart - 8) {
        FSysErrMsg = _("The sizes in the header do not match the file");
        return CopyError::VerifyFailed;
    }
    if (info.KeyMode < 0) {
        rc = InflateData(&dest, nullptr, dest.Size() - info.DataStart - 8, true);
        // ISIZE is compared in its low 32 bits, the stored 64-bit size in full.
        if (rc == 0 && (FCrc != kept || quint32(UTotal) != quint32(info.USize) ||
                        (info.SizesStored && UTotal != info.USize))) {
            FSysErrMsg = _("The copy differs from the source");
            rc = CopyError::VerifyFailed;
        }
    } else {
        if (!FCrypting) {
            FSysErrMsg = _("The copy is encrypted and no password was given");
            return CopyError::VerifyFailed;
        }
        // Only key modes 1 to 3 read from the file are adopted; any other value keeps the
        // encryption's current mode.
        if (info.KeyMode >= 1 && info.KeyMode <= 3)
            FCrypting->SetKeyMode(info.KeyMode);
        const TOpResult r =
            FCrypting->DecryptStreamEx(&dest, nullptr, info.CSize, true, [this] { return UserBreak(); });
        rc = r == orOk ? 0 : r == orUserBreak ? int(CopyError::UserBreak) : int(CopyError::VerifyFailed);
        FCrc = kept;
    }
    return rc;
}
