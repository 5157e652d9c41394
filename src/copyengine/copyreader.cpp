/*
 * Reads back a file written by the copy engine (gzip, a single-entry zip, or an encrypted copy) to
 * check it or to restore its content. run opens the source, picks the decoder from the first four
 * bytes (or, failing that, from the file suffix) and records the format in m_format. The decoders
 * feed data through decrypt, inflateTo or copyTo, which keep a running CRC-32 and byte count; a
 * null output stream means check only. Extract gives that output a random hidden name in the
 * target folder and renames it to the stored name only after every check passed. Errors are
 * returned as codes, with the text left in m_message.
 */
#include "copyreader.h"

#include "encryption.h"
#include "fileerrors.h"
#include "fileprops.h"
#include "filestreamfd.h"
#include "foundation/translate.h"
#include "memorystream.h"
#include "writefilestream.h"
#include "writefilestreamerror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <zlib.h>

using CopyEngine::EWriteFileStreamError;

namespace {

// Bytes read or inflated per step by copyTo and inflateTo; both read at most this much at a time
// and never past the given length.
constexpr qint64 kChunk = 0x40000;

// Gives the action bits that Verify and Extract OR into a failure code, so the caller can tell
// which operation failed; fmUnknown yields 0, leaving only the error bits.
int actionOf(TCopyReader::Format f, bool extract)
{
    switch (f) {
    case TCopyReader::fmGz:
        return extract ? CopyError::GUnzip : CopyError::GZip;
    case TCopyReader::fmZip:
        return extract ? CopyError::Unzip : CopyError::Zip;
    case TCopyReader::fmEncrypted:
        return extract ? CopyError::Decrypt : CopyError::Encrypt;
    default:
        return 0;
    }
}

// Unnamed temporary data beside the output (decrypted compressed data of large entries).
std::unique_ptr<TStream> intermediateFor(qint64 size, const QString &dir)
{
    // Data no larger than kInMemoryLimit stay in memory; larger data go to an unnamed O_TMPFILE
    // file, which has no directory entry and so disappears when its descriptor is closed.
    if (size <= kInMemoryLimit)
        return std::make_unique<TMemoryStream>();
    // Tmp only adds a create step that fills the inherited m_fd; all reading and writing is done
    // by TFdStream.
    struct Tmp : TFdStream {
        bool create(const QString &d)
        {
            m_fd = ::open(QFile::encodeName(d).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            return m_fd >= 0;
        }
    };
    auto t = std::make_unique<Tmp>();
    // The output's folder is tried first and /tmp second; if both opens fail the caller gets null
    // and reports CreateFailed.
    if (!t->create(dir) && !t->create(QStringLiteral("/tmp")))
        return nullptr;
    return t;
}

// Unpacks a zip DOS time stamp, read as local time: bits 25-31 are years after 1980, 21-24 month,
// 16-20 day, 11-15 hour, 5-10 minute, and 0-4 seconds halved (a stored 10 means 20 seconds).
qint64 dosToFileTime(quint32 dos)
{
    const QDate date(int((dos >> 25) + 1980), int((dos >> 21) & 0xF), int((dos >> 16) & 0x1F));
    const QTime time(int((dos >> 11) & 0x1F), int((dos >> 5) & 0x3F), int((dos & 0x1F) * 2));
    const QDateTime dt(date, time, Qt::LocalTime);
    // A zero or out-of-range field, such as month 0, makes the QDateTime invalid; 0 then means "no
    // time" and Extract leaves the file time unchanged.
    return dt.isValid() ? UnixToFileTime(dt.toSecsSinceEpoch()) : 0;
}

} // namespace

int TCopyReader::Verify(const QString &path)
{
    const int rc = run(path, nullptr);
    // Success stays 0; for any other code the action bits are always those of the checking side
    // (extract false).
    return rc == 0 ? 0 : actionOf(m_format, false) | rc;
}

int TCopyReader::Extract(const QString &path, const QString &dest)
{
    // Peek at the stored name first, so a folder destination gets it.
    m_outPath = dest;
    // The destination is classified before anything is written: an existing folder receives the
    // stored name, anything else is the target file itself.
    const bool toFolder = QFileInfo(dest).isDir();
    const QFileInfo destInfo(dest);
    const QString dir = toFolder ? dest : destInfo.absolutePath();
    // The hex number is padded to eight digits, and a leading dot keeps the part file hidden until
    // it is renamed.
    const QString tmp = dir + QStringLiteral("/.qvextract-%1.part")
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    int rc = 0;
    {
        std::unique_ptr<TWriteFileStream> out;
        try {
            out = std::make_unique<TWriteFileStream>(tmp, false, 0);
        } catch (const EWriteFileStreamError &e) {
            m_message = e.Message;
            // The format is not known yet, so only the error bits are returned.
            return actionOf(fmUnknown, true) | CopyError::CreateFailed;
        }
        // m_outPath, set above, is used by the decoders to place intermediate data next to the
        // output.
        rc = run(path, out.get());
        // Close can still fail on data buffered inside the stream, so a clean decode is not yet
        // enough to count as success.
        if (rc == 0 && out->Close() != 0)
            rc = CopyError::WriteFailed;
    }
    if (rc == 0) {
        // Only the last part of a stored name is used: names cannot point outside the folder.
        QString name = QFileInfo(m_name).fileName();
        // If the stored name is empty or only "." or "..", the source's name without its last
        // suffix is used instead: backup.tar.gz gives backup.tar.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            name = QFileInfo(path).completeBaseName();
        m_outPath = toFolder ? dest + QLatin1Char('/') + name : dest;
        // rename cannot replace a folder with a file, so an existing folder under the final name
        // is rejected first with EISDIR; any existing file there is replaced.
        if (QFileInfo(m_outPath).isDir()) {
            m_message = SysErrorText(EISDIR);
            rc = CopyError::CreateFailed;
        } else if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_outPath).constData()) !=
                   0) {
            m_message = SysErrorText(errno);
            rc = CopyError::CreateFailed;
        } else if (m_modTime != 0) {
            TFileTimestamps ts;
            ts.Valid = true;
            ts.LastWriteTime = ts.LastAccessTime = m_modTime;
            SetFileTimestamps(m_outPath, ts, false, false, false);
        }
    }
    // Any failure, whether in decoding, closing or renaming, removes the part file, so a failed
    // Extract leaves nothing behind.
    if (rc != 0)
        ::unlink(QFile::encodeName(tmp).constData());
    return rc == 0 ? 0 : actionOf(m_format, true) | rc;
}

// Recognition and decoding share one open stream; the format is stored before decoding, so a later
// failure still carries the right action bits.
int TCopyReader::run(const QString &path, TStream *out)
{
    TFdStream in;
    if (const int err = in.OpenRead(path)) {
        m_message = SysErrorText(err);
        return err == ENOENT ? CopyError::NotFound : CopyError::OpenFailed;
    }
    char magic[4] = {};
    const qint64 n = in.Read(magic, 4);
    // Rewinds after the four-byte peek, because each decoder reads its header from offset 0.
    in.Seek(0);
    if (n >= 2 && uchar(magic[0]) == 0x1F && uchar(magic[1]) == 0x8B) {
        m_format = fmGz;
        return decodeGz(&in, out);
    }
    if (n == 4 && GetLE32(magic) == kZipLocalSig) {
        m_format = fmZip;
        return decodeZip(&in, out);
    }
    // Only three bytes are compared; the fourth holds the mode that decodeEncrypted reads.
    if (n == 4 && magic[0] == 'Z' && magic[1] == 'K' && magic[2] == 'E') {
        m_format = fmEncrypted;
        return decodeEncrypted(&in, out);
    }
    // A damaged identification: the name still tells which format was meant.
    if (path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) {
        m_format = fmGz;
        return decodeGz(&in, out);
    }
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        m_format = fmZip;
        return decodeZip(&in, out);
    }
    m_message = _("Unsupported file format");
    return CopyError::IllegalHeader;
}

// Copies stored zip data and feeds every byte into the CRC; with a null out it only computes the
// CRC. A read that returns nothing before length bytes are done counts as truncated.
int TCopyReader::copyTo(TStream *in, qint64 length, TStream *out, quint32 *crc)
{
    QByteArray buf(kChunk, '\0');
    while (length > 0) {
        const qint64 n = in->Read(buf.data(), qMin(length, kChunk));
        if (n <= 0) {
            m_message = _("The compressed data end too early");
            return CopyError::VerifyFailed;
        }
        *crc = quint32(crc32_z(*crc, reinterpret_cast<const Bytef *>(buf.constData()), size_t(n)));
        if (out) {
            try {
                out->Write(buf.constData(), n);
            } catch (const EWriteFileStreamError &e) {
                m_message = e.Message;
                return e.FCode == ENOSPC ? CopyError::DiskFull : CopyError::WriteFailed;
            }
        }
        length -= n;
    }
    return 0;
}

// Inflates raw deflate data (windowBits -15: no zlib header or trailer) taken from exactly length
// bytes of in, adding the inflated bytes to *crc and *size. Callers start with crc and size at 0.
int TCopyReader::inflateTo(TStream *in, qint64 length, TStream *out, quint32 *crc, qint64 *size)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return CopyError::ReadFailed;
    QByteArray inBuf(kChunk, '\0'), outBuf(kChunk, '\0');
    int rc = 0, zrc = Z_OK;
    // A write failure sets rc, and the loop condition then ends the loop after the current step.
    while (rc == 0 && zrc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const qint64 n = length > 0 ? in->Read(inBuf.data(), qMin(length, kChunk)) : 0;
            if (n <= 0) {
                m_message = _("The compressed data end too early");
                rc = CopyError::VerifyFailed;
                break;
            }
            length -= n;
            z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
            z.avail_in = uInt(n);
        }
        z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
        z.avail_out = uInt(outBuf.size());
        zrc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress could be made with the current buffers; the next pass
        // supplies more input or room.
        if (zrc != Z_OK && zrc != Z_STREAM_END && zrc != Z_BUF_ERROR) {
            m_message = _("The compressed data are damaged");
            rc = CopyError::VerifyFailed;
            break;
        }
        const qint64 n = outBuf.size() - z.avail_out;
        *crc = quint32(crc32_z(*crc, reinterpret_cast<const Bytef *>(outBuf.constData()), size_t(n)));
        *size += n;
        if (out && n > 0) {
            try {
                out->Write(outBuf.constData(), n);
            } catch (const EWriteFileStreamError &e) {
                m_message = e.Message;
                rc = e.FCode == ENOSPC ? CopyError::DiskFull : CopyError::WriteFailed;
            }
        }
    }
    // The stream must fill its space exactly: bytes after its end are not part of any copy.
    if (rc == 0 && (z.avail_in != 0 || length != 0)) {
        m_message = _("Data follow the end of the compressed data");
        rc = CopyError::VerifyFailed;
    }
    inflateEnd(&z);
    return rc;
}

// Without a TEncryption object an encrypted source can only fail. Any keyMode outside 1-3 (0 or -1
// here) keeps the object's current key mode.
int TCopyReader::decrypt(TStream *in, qint64 length, int keyMode, TStream *out)
{
    if (!m_crypt) {
        m_message = _("The copy is encrypted and no password was given");
        return CopyError::VerifyFailed;
    }
    if (keyMode >= 1 && keyMode <= 3)
        m_crypt->SetKeyMode(keyMode);
    if (m_crypt->DecryptStreamEx(in, out, length, false) != orOk) {
        m_message = _("Wrong password or damaged data");
        return CopyError::VerifyFailed;
    }
    return 0;
}

// Gzip layout: header, then CSize compressed bytes, then an eight-byte trailer holding the CRC-32
// and the size modulo 2^32, both little-endian.
int TCopyReader::decodeGz(TStream *in, TStream *out)
{
    TGzHeaderInfo info;
    int rc = ReadGzHeader(in, info);
    if (rc != 0)
        return rc;
    m_name = info.Name;
    m_modTime = info.ModTime ? UnixToFileTime(info.ModTime) : 0;
    // A stored compressed size must fill the file exactly: a 1000-byte file with DataStart 20 must
    // store CSize 972 (1000 - 20 - 8).
    if (info.SizesStored && info.CSize != in->Size() - info.DataStart - 8) {
        m_message = _("The sizes in the header do not match the file");
        return CopyError::VerifyFailed;
    }
    quint32 crc = 0;
    qint64 size = 0;
    // KeyMode 0 or above marks encrypted content. It is decrypted in full into intermediate
    // storage first, and only then inflated from there, starting at offset 0.
    if (info.KeyMode >= 0) {
        auto plain = intermediateFor(info.CSize, QFileInfo(m_outPath).absolutePath());
        if (!plain)
            return CopyError::CreateFailed;
        rc = decrypt(in, info.CSize, info.KeyMode, plain.get());
        if (rc != 0)
            return rc;
        // After the write, the intermediate stream's position equals the number of plain bytes,
        // which is the length given to inflateTo.
        const qint64 plainSize = plain->Position();
        plain->Seek(0);
        rc = inflateTo(plain.get(), plainSize, out, &crc, &size);
        if (rc == 0 && size != info.USize)
            rc = CopyError::VerifyFailed;
        return rc;
    }
    // Reading continues from where ReadGzHeader stopped; the length leaves out the eight trailer
    // bytes.
    rc = inflateTo(in, in->Size() - info.DataStart - 8, out, &crc, &size);
    if (rc != 0)
        return rc;
    if (info.SizesStored && size != info.USize) {
        m_message = _("The sizes in the header do not match the file");
        return CopyError::VerifyFailed;
    }
    char trailer[8];
    if (!in->Seek(in->Size() - 8) || in->Read(trailer, 8) != 8)
        return CopyError::CannotRead;
    // The size is compared modulo 2^32, as the trailer stores it: a 5 GiB file matches a stored 1
    // GiB.
    if (GetLE32(trailer) != crc || GetLE32(trailer + 4) != quint32(size)) {
        m_message = _("The copy differs from the source");
        return CopyError::VerifyFailed;
    }
    return 0;
}

// Reads the single local entry and checks it against the central directory, then decodes method 0
// (stored) or 8 (deflate). For method 99 it first decrypts to intermediate storage, and the real
// method is taken from ActualMethod.
int TCopyReader::decodeZip(TStream *in, TStream *out)
{
    TZipFileInfo info;
    int rc = ReadZipLocalHeader(in, info);
    if (rc != 0)
        return rc;
    // CheckZipDirectory writes its own text into m_message on failure.
    if (!CheckZipDirectory(in, info, &m_message))
        return CopyError::VerifyFailed;
    m_name = info.Filename;
    m_modTime = dosToFileTime(info.TimeStamp);
    quint32 crc = 0;
    qint64 size = 0;
    TStream *data = in;
    qint64 dataLen = info.CSize;
    std::unique_ptr<TStream> plain;
    if (info.Method == 99) {
        plain = intermediateFor(info.CSize, QFileInfo(m_outPath).absolutePath());
        if (!plain)
            return CopyError::CreateFailed;
        rc = decrypt(in, info.CSize, info.KeyMode, plain.get());
        if (rc != 0)
            return rc;
        dataLen = plain->Position();
        plain->Seek(0);
        data = plain.get();
    }
    // Any method other than 0 or 8 after decryption is refused as unsupported, the same code run
    // gives an unknown file.
    const int method = info.Method == 99 ? info.ActualMethod : info.Method;
    if (method == 8)
        rc = inflateTo(data, dataLen, out, &crc, &size);
    else if (method == 0) {
        rc = copyTo(data, dataLen, out, &crc);
        size = dataLen;
    } else {
        m_message = _("Unsupported file format");
        return CopyError::IllegalHeader;
    }
    if (rc != 0)
        return rc;
    // AE-2 entries carry no CRC: their authentication code already vouched for them.
    const bool crcStored = !(info.Method == 99 && info.Crc == 0);
    // The uncompressed size is always compared; the CRC is skipped only for a method 99 entry
    // whose stored CRC is 0.
    if ((crcStored && crc != info.Crc) || size != info.USize) {
        m_message = _("The copy differs from the source");
        return CopyError::VerifyFailed;
    }
    return 0;
}

// In the fourth header byte, bits 3-4 give the key mode, and bit 0 means a ten-byte header with a
// little-endian time at offset 4. Any other pattern means no header is recognized, and decryption
// starts at offset 0 with the key mode unchanged.
int TCopyReader::decodeEncrypted(TStream *in, TStream *out)
{
    char h[10];
    if (in->Read(h, 4) != 4)
        return CopyError::CannotRead;
    const uchar mode = uchar(h[3]);
    int keyMode = 0;
    // All bits except 0, 3 and 4 must equal 0x42 for the header to count as recognized.
    if ((mode & ~0x19) == 0x42) {
        keyMode = (mode >> 3) & 3;
        if (mode & 1) {
            if (!in->Seek(0) || in->Read(h, 10) != 10)
                return CopyError::CannotRead;
            m_modTime = UnixToFileTime(GetLE32(h + 4));
        }
    } else {
        in->Seek(0);
    }
    // Decryption gets everything from the current position to the end: after 4 bytes of header,
    // after 10, or from 0 in the fallback.
    return decrypt(in, in->Size() - in->Position(), keyMode, out);
}
