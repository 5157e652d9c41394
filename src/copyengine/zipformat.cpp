/*
 * Reads and writes the byte layout of gzip and zip headers for the copy engine: little-endian
 * field helpers, name conversion between Unicode and the code page 437 bytes zip uses when the
 * UTF-8 flag is off, a gzip header reader, a zip local header reader, and CheckZipDirectory, which
 * checks that a file is a single-entry zip other readers accept. The readers return 0, 4 when
 * bytes cannot be read or seeked, or 8 for content they refuse. CheckZipDirectory takes the info
 * from ReadZipLocalHeader, may update its CRC and sizes, and leaves the stream at the entry data.
 */
#include "zipformat.h"

#include "foundation/ansicodepage.h"
#include "foundation/translate.h"
#include "stream.h"

#include <array>
#include <zlib.h>

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Windows-1252 characters 0x80 to 0xFF mapped to code page 437 bytes; blank where there is
// no equivalent (and for a few the old tables left blank); section and pilcrow go to the
// low control positions.
std::array<unsigned char, 128> buildAnsiToOem()
{
    // Each byte from 0x80 to 0xFF is converted by the ANSI conversion and looked up in the code
    // page 437 table, and the last matching position wins. A byte that converts to anything other
    // than one character, or to one the table lacks, stays blank (0x20).
    std::array<unsigned char, 128> table{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QString ch = qv::AnsiToString(QByteArray(1, char(b)));
        unsigned char oem = 0x20;
        for (int o = 0; o < 128 && ch.size() == 1; ++o)
            if (kCp437[o] == ch.at(0).unicode())
                oem = static_cast<unsigned char>(0x80 + o);
        table[b - 0x80] = oem;
    }
    // Positions here are taken from the character code, so only codes 0xA0 to 0xFF index the
    // table. U+0192 fails that test and its byte is blanked on the next line.
    for (char16_t blank : {u'\u0192', u'\u00A0', u'\u00AA', u'\u00B7', u'\u00BA', u'\u00E1'})
        if (blank >= 0xA0 && blank <= 0xFF)
            table[blank - 0x80] = 0x20;
    table[0x83 - 0x80] = 0x20; // florin
    // Both bytes fall below 0x21, and ZipNameBytes treats any value below 0x21 as having no
    // code-page byte. Names containing these characters are therefore written as UTF-8.
    table[0xA7 - 0x80] = 0x15; // section sign
    table[0xB6 - 0x80] = 0x14; // pilcrow
    return table;
}

const std::array<unsigned char, 128> &ansiToOem()
{
    // Built on first use. A function-local static is initialized once, even when several threads
    // call this at the same time.
    static const std::array<unsigned char, 128> table = buildAnsiToOem();
    return table;
}

// Maps back names read without the UTF-8 flag. 0x14 and 0x15 give back the pilcrow and section
// sign, other bytes below 0x80 stand for themselves, a few high bytes are mapped directly, and the
// rest go through the code page table.
QChar oemToChar(unsigned char b)
{
    if (b == 0x14)
        return QChar(0x00B6);
    if (b == 0x15)
        return QChar(0x00A7);
    if (b < 0x80)
        return QLatin1Char(char(b));
    if (b == 0xB3)
        return QChar(0x00A6);
    if (b == 0xF4)
        return QChar(0x00B6);
    if (b == 0xF5)
        return QChar(0x00A7);
    const QChar c(kCp437[b - 0x80]);
    // Only characters Windows-1252 has survive; the rest become the multiplication sign.
    const QByteArray ansi = qv::StringToAnsi(QString(c));
    // "?" from StringToAnsi means there is no ANSI byte. The round trip also rejects a byte that
    // converts back to a different character.
    if (ansi != "?" && qv::AnsiToString(ansi) == QString(c))
        return c;
    return QChar(0x00D7);
}

bool readExact(TStream *s, char *buf, qint64 n)
{
    // A short read counts as failure, so callers cannot tell end of data from a read error.
    return s->Read(buf, n) == n;
}

} // namespace

void PutLE16(QByteArray &b, quint32 v)
{
    // Writes the low 16 bits, low byte first, and drops higher bits of v. PutLE32 and PutLE64
    // build on this, so 0x12345678 becomes 78 56 34 12.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void PutLE32(QByteArray &b, quint32 v)
{
    PutLE16(b, v & 0xFFFF);
    PutLE16(b, v >> 16);
}

void PutLE64(QByteArray &b, quint64 v)
{
    PutLE32(b, quint32(v));
    PutLE32(b, quint32(v >> 32));
}

quint16 GetLE16(const char *p)
{
    // Casting to unsigned char first keeps bytes above 0x7F from being sign-extended. Example:
    // bytes 34 12 read as 0x1234.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

quint32 GetLE32(const char *p)
{
    return quint32(GetLE16(p)) | quint32(GetLE16(p + 2)) << 16;
}

quint64 GetLE64(const char *p)
{
    return quint64(GetLE32(p)) | quint64(GetLE32(p + 4)) << 32;
}

// Produces Latin-1 when every character fits in one byte. Otherwise the whole name becomes UTF-8
// and *utf8 is set. Example: "café" stays Latin-1, while a name containing U+20AC goes to UTF-8.
QByteArray GzNameBytes(const QString &name, bool *utf8)
{
    for (QChar c : name) {
        if (c.unicode() >= 256) {
            *utf8 = true;
            return name.toUtf8();
        }
    }
    *utf8 = false;
    return name.toLatin1();
}

// ASCII passes through, and characters U+0080 to U+00FF are looked up by code in the
// ANSI-to-code-page table. The first character without a usable byte (above U+00FF, or mapped
// below 0x21) discards what was built so far and returns the whole name as UTF-8.
QByteArray ZipNameBytes(const QString &name, bool *utf8)
{
    QByteArray out;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (u >= 256) {
            *utf8 = true;
            return name.toUtf8();
        }
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const unsigned char oem = ansiToOem()[u - 0x80];
        if (oem < 0x21) {
            *utf8 = true;
            return name.toUtf8();
        }
        out.append(char(oem));
    }
    *utf8 = false;
    return out;
}

// Inverse of ZipNameBytes: UTF-8 when the flag was set, otherwise one character per byte through
// oemToChar.
QString ZipNameFromBytes(const QByteArray &bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QString s;
    s.reserve(bytes.size());
    for (char b : bytes)
        s.append(oemToChar(static_cast<unsigned char>(b)));
    return s;
}

int ReadGzHeader(TStream *s, TGzHeaderInfo &info)
{
    // Resets info first so that no value from an earlier call survives a header that lacks the
    // field.
    info = TGzHeaderInfo();
    char h[10];
    if (!readExact(s, h, 10))
        return 4;
    if (uchar(h[0]) != 0x1F || uchar(h[1]) != 0x8B)
        return 8;
    const uchar flags = uchar(h[3]);
    // Only deflate exists, and readers must refuse reserved flags.
    if (h[2] != 8 || (flags & 0xC0))
        return 8;
    info.ModTime = GetLE32(h + 4);
    // The engine reads a nonzero byte 9, the gzip OS field, as marking the name as UTF-8.
    const bool utf8Name = h[9] != 0;
    char w[8];
    // In the extra field, a subfield with id 1 and at least 16 bytes holds the compressed and then
    // the uncompressed size as 64-bit values, and kGzKeyModeId holds the key mode. Other
    // subfields, and bytes left after the last whole subfield, are skipped.
    if (flags & 0x04) {
        if (!readExact(s, w, 2))
            return 4;
        qint64 remaining = GetLE16(w);
        while (remaining > 2) {
            if (!readExact(s, w, 4))
                return 4;
            const quint16 id = GetLE16(w), len = GetLE16(w + 2);
            remaining -= 4;
            if (id == 1 && len >= 16) {
                char sizes[16];
                if (!readExact(s, sizes, 16))
                    return 4;
                info.CSize = qint64(GetLE64(sizes));
                info.USize = qint64(GetLE64(sizes + 8));
                info.SizesStored = true;
                if (!s->Seek(s->Position() + len - 16))
                    return 4;
            } else if (id == kGzKeyModeId && len >= 2) {
                if (!readExact(s, w, 2))
                    return 4;
                info.KeyMode = GetLE16(w);
                if (!s->Seek(s->Position() + len - 2))
                    return 4;
            } else if (!s->Seek(s->Position() + len)) {
                return 4;
            }
            remaining -= len;
        }
        if (remaining > 0 && !s->Seek(s->Position() + remaining))
            return 4;
    }
    // Flag 0x20 marks encryption and requires a key mode subfield. Without the flag, any key mode
    // that was read is dropped to -1.
    if (!(flags & 0x20))
        info.KeyMode = -1;
    else if (info.KeyMode < 0)
        return 8; // the "encrypted" bit without the engine's key mode
    auto readZeroTerminated = [s](QByteArray *out) {
        char c;
        for (;;) {
            if (s->Read(&c, 1) != 1)
                return false;
            if (c == 0)
                return true;
            if (out)
                out->append(c);
        }
    };
    if (flags & 0x08) {
        QByteArray name;
        if (!readZeroTerminated(&name))
            return 4;
        info.Name = utf8Name ? QString::fromUtf8(name) : qv::AnsiToString(name);
    }
    if ((flags & 0x10) && !readZeroTerminated(nullptr))
        return 4;
    if (flags & 0x02) {
        // Header CRC: the low half of the CRC-32 of every header byte before it.
        const qint64 end = s->Position();
        QByteArray header(end, '\0');
        if (!readExact(s, w, 2) || !s->Seek(0) || !readExact(s, header.data(), end) || !s->Seek(end + 2))
            return 4;
        const quint32 crc =
            quint32(crc32_z(0, reinterpret_cast<const Bytef *>(header.constData()), size_t(end)));
        if (GetLE16(w) != (crc & 0xFFFF))
            return 8;
    }
    info.DataStart = s->Position();
    const qint64 size = s->Size();
    // Without stored sizes, the compressed length is the rest of the file less the 8-byte trailer.
    // Example: a 1000-byte file with data at 20 gives CSize 972.
    if (info.CSize == 0)
        info.CSize = size - info.DataStart - 8;
    if (info.USize == 0 && size >= 4) {
        // The uncompressed size comes from the trailer's last 4 bytes, so it is the size modulo
        // 2^32. The stream is returned to DataStart afterwards so the caller reads the data next.
        if (!s->Seek(size - 4) || !readExact(s, w, 4) || !s->Seek(info.DataStart))
            return 4;
        info.USize = GetLE32(w);
    }
    // CSize goes negative when the file is shorter than the header plus the 8-byte trailer.
    if (info.CSize < 0)
        return 4;
    return 0;
}

// Reads the 30-byte local header, the name and the extra field, and leaves the stream at the data.
// For a streamed entry the header's CRC and sizes may be zero until CheckZipDirectory fills them
// in from the descriptor.
int ReadZipLocalHeader(TStream *s, TZipFileInfo &info)
{
    info = TZipFileInfo();
    char h[30];
    if (!readExact(s, h, 30))
        return 4;
    if (GetLE32(h) != kZipLocalSig)
        return 8;
    info.Flag = GetLE16(h + 6);
    info.Method = GetLE16(h + 8);
    info.TimeStamp = GetLE32(h + 10);
    info.Crc = GetLE32(h + 14);
    info.CSize = GetLE32(h + 18);
    info.USize = GetLE32(h + 22);
    // Without an AES field, the real method is the header's method.
    info.ActualMethod = info.Method;
    const int nameLen = GetLE16(h + 26);
    const int extraLen = GetLE16(h + 28);
    QByteArray name(nameLen, '\0');
    QByteArray extra(extraLen, '\0');
    if (!readExact(s, name.data(), nameLen) || !readExact(s, extra.data(), extraLen))
        return 4;
    info.Filename = ZipNameFromBytes(name, info.Flag & 0x0800);
    info.Version = GetLE16(h + 4);
    info.NameBytes = name;
    info.Extra = extra;
    // The zip64 field holds only the sizes whose header field is all ones, uncompressed first.
    // Example: when only the compressed size is flagged, its 8 bytes sit at offset 0 of the field.
    const bool csize64 = GetLE32(h + 18) == 0xFFFFFFFFu, usize64 = GetLE32(h + 22) == 0xFFFFFFFFu;
    int pos = 0;
    while (pos + 4 <= extra.size()) {
        const quint16 id = GetLE16(extra.constData() + pos);
        const int len = GetLE16(extra.constData() + pos + 2);
        const char *d = extra.constData() + pos + 4;
        // A subfield that runs past the extra field fails with 4. Leftover bytes shorter than a
        // subfield header are ignored here, unlike in walkExtra.
        if (pos + 4 + len > extra.size())
            return 4;
        if (id == kZip64ExtraId) {
            int at = 0;
            if (usize64 && at + 8 <= len) {
                info.USize = qint64(GetLE64(d + at));
                at += 8;
            }
            if (csize64 && at + 8 <= len)
                info.CSize = qint64(GetLE64(d + at));
        } else if (id == kAesExtraId && len >= 7) {
            // AES field layout: vendor version at 0, two unchecked bytes, key mode at 4, real
            // method at 5.
            info.AesVendorVersion = GetLE16(d);
            info.KeyMode = uchar(d[4]);
            info.ActualMethod = GetLE16(d + 5);
        }
        pos += 4 + len;
    }
    info.DataStart = s->Position();
    return 0;
}

namespace {

// The fields of the one central directory record that matter for the check.
struct TCentralRecord {
    quint16 Version = 0, Flag = 0, Method = 0;
    quint32 TimeStamp = 0, Crc = 0;
    qint64 CSize = 0, USize = 0, LocalOffset = 0;
    quint32 DiskStart = 0;
    QByteArray NameBytes;
    // ActualMethod stays -1 without an AES field, the same default CheckZipDirectory uses for the
    // local side, so two entries without AES compare equal.
    int KeyMode = 0, ActualMethod = -1, AesVendorVersion = 0;
    // Length covers the whole record with name, extra and comment, and must fit within the
    // directory.
    qint64 Length = 0;
};

// Walks extra subfields; false when they do not tile the field exactly.
template <typename F> bool walkExtra(const QByteArray &extra, F visit)
{
    // Stops at the first subfield that overruns or that visit rejects, and 1 to 3 leftover bytes
    // also make the result false. Example: an 11-byte field holding one AES subfield (4 + 7) tiles
    // exactly.
    int pos = 0;
    while (pos + 4 <= extra.size()) {
        const quint16 id = GetLE16(extra.constData() + pos);
        const int len = GetLE16(extra.constData() + pos + 2);
        if (pos + 4 + len > extra.size() || !visit(id, extra.constData() + pos + 4, len))
            return false;
        pos += 4 + len;
    }
    return pos == extra.size();
}

// Reads the central record at offset, reaching no further than available bytes. Zip64 values
// replace the fields whose 32-bit value is all ones, or whose disk number is 0xFFFF.
bool readCentral(TStream *s, qint64 offset, qint64 available, TCentralRecord &r)
{
    char h[46];
    if (available < 46 || !s->Seek(offset) || !readExact(s, h, 46) || GetLE32(h) != kZipCentralSig)
        return false;
    r.Version = GetLE16(h + 6);
    r.Flag = GetLE16(h + 8);
    r.Method = GetLE16(h + 10);
    r.TimeStamp = GetLE32(h + 12);
    r.Crc = GetLE32(h + 16);
    r.CSize = GetLE32(h + 20);
    r.USize = GetLE32(h + 24);
    const int nameLen = GetLE16(h + 28), extraLen = GetLE16(h + 30), commentLen = GetLE16(h + 32);
    r.DiskStart = GetLE16(h + 34);
    r.LocalOffset = GetLE32(h + 42);
    r.Length = 46 + nameLen + extraLen + commentLen;
    if (r.Length > available)
        return false;
    r.NameBytes.resize(nameLen);
    QByteArray extra(extraLen, '\0');
    if (!readExact(s, r.NameBytes.data(), nameLen) || !readExact(s, extra.data(), extraLen))
        return false;
    const bool u64 = r.USize == 0xFFFFFFFFLL, c64 = r.CSize == 0xFFFFFFFFLL,
               o64 = r.LocalOffset == 0xFFFFFFFFLL, d64 = r.DiskStart == 0xFFFF;
    bool found64 = false;
    const bool ok = walkExtra(extra, [&](quint16 id, const char *d, int len) {
        if (id == kZip64ExtraId) {
            // Only the fields whose 32-bit value overflowed, in this order.
            const int need = (u64 + c64 + o64) * 8 + (d64 ? 4 : 0);
            // A second zip64 subfield is rejected.
            if (found64 || len < need)
                return false;
            int at = 0;
            if (u64) {
                r.USize = qint64(GetLE64(d + at));
                at += 8;
            }
            if (c64) {
                r.CSize = qint64(GetLE64(d + at));
                at += 8;
            }
            if (o64) {
                r.LocalOffset = qint64(GetLE64(d + at));
                at += 8;
            }
            if (d64)
                r.DiskStart = GetLE32(d + at);
            found64 = true;
        } else if (id == kAesExtraId) {
            // Exactly 7 bytes are required here, stricter than the at-least-7 rule of
            // ReadZipLocalHeader.
            if (len != 7)
                return false;
            r.AesVendorVersion = GetLE16(d);
            r.KeyMode = uchar(d[4]);
            r.ActualMethod = GetLE16(d + 5);
        }
        return true;
    });
    // Fails when a field is flagged and no zip64 subfield was found, or when a 64-bit size read as
    // negative.
    return ok && (found64 || !(u64 || c64 || o64 || d64)) && r.USize >= 0 && r.CSize >= 0;
}

} // namespace

bool CheckZipDirectory(TStream *s, TZipFileInfo &info, QString *why)
{
    auto fail = [why](const QString &text) {
        *why = text;
        return false;
    };
    const QString damaged = _("The zip directory is damaged");
    const qint64 size = s->Size();
    // The end record: the last signature that reaches exactly to the end of the file.
    const qint64 tailLen = qMin<qint64>(size, 22 + 0xFFFF);
    QByteArray tail(tailLen, '\0');
    if (tailLen < 22 || !s->Seek(size - tailLen) || !readExact(s, tail.data(), tailLen))
        return fail(_("The zip end record is missing"));
    qint64 endPos = -1;
    // Scans backward, so the candidate nearest the end of the file is tried first. Requiring the
    // comment length to reach exactly to the end rejects a signature that sits inside the comment
    // or the data. Example: a record with no comment is found at size - 22.
    for (qint64 i = tailLen - 22; i >= 0; --i) {
        const char *e = tail.constData() + i;
        if (GetLE32(e) == kZipEndSig && i + 22 + GetLE16(e + 20) == tailLen) {
            endPos = size - tailLen + i;
            break;
        }
    }
    if (endPos < 0)
        return fail(_("The zip end record is missing"));
    const char *e = tail.constData() + (endPos - (size - tailLen));
    quint64 disk = GetLE16(e + 4), cdDisk = GetLE16(e + 6), onDisk = GetLE16(e + 8), total = GetLE16(e + 10);
    quint64 cdSize = GetLE32(e + 12), cdOffset = GetLE32(e + 16);
    qint64 cdEnd = endPos;
    // A zip64 end record, announced by its locator right before the end record.
    char loc[20];
    // Any field at its all-ones maximum means the real value is in a zip64 record, which then must
    // exist.
    const bool wants64 = disk == 0xFFFF || cdDisk == 0xFFFF || onDisk == 0xFFFF || total == 0xFFFF ||
                         cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu;
    // The locator takes the 20 bytes right before the end record, and there must be room for the
    // 56-byte zip64 end record before it. The seek and read run only when endPos is that large.
    const bool hasLocator = endPos >= 20 + 56 && s->Seek(endPos - 20) && readExact(s, loc, 20) &&
                            GetLE32(loc) == kZip64LocatorSig;
    if (wants64 && !hasLocator)
        return fail(damaged);
    if (hasLocator) {
        const qint64 z64Pos = qint64(GetLE64(loc + 8));
        char z[56];
        // The locator must name disk 0 and one disk in total, and the zip64 record must lie wholly
        // before the locator.
        if (GetLE32(loc + 4) != 0 || GetLE32(loc + 16) != 1 || z64Pos < 0 || z64Pos > endPos - 20 - 56 ||
            !s->Seek(z64Pos) || !readExact(s, z, 56) || GetLE32(z) != kZip64EndSig)
            return fail(damaged);
        const qint64 recordLen = qint64(GetLE64(z + 4));
        // The record's size field leaves out its 12 bytes of signature and size, so the record
        // must end exactly where the locator starts. Example: a record at 1000 with length 44 ends
        // at 1056.
        if (recordLen < 44 || z64Pos + 12 + recordLen != endPos - 20)
            return fail(damaged);
        // A 16- or 32-bit value must be either its all-ones marker or equal to the matching 64-bit
        // value.
        auto merge = [](quint64 small, quint64 big, quint64 mask) { return small == mask || small == big; };
        const quint64 disk64 = GetLE32(z + 16), cdDisk64 = GetLE32(z + 20), onDisk64 = GetLE64(z + 24),
                      total64 = GetLE64(z + 32), cdSize64 = GetLE64(z + 40), cdOffset64 = GetLE64(z + 48);
        if (!merge(disk, disk64, 0xFFFF) || !merge(cdDisk, cdDisk64, 0xFFFF) ||
            !merge(onDisk, onDisk64, 0xFFFF) || !merge(total, total64, 0xFFFF) ||
            !merge(cdSize, cdSize64, 0xFFFFFFFFu) || !merge(cdOffset, cdOffset64, 0xFFFFFFFFu) ||
            (GetLE16(z + 14) & 0xFF) > 63)
            return fail(damaged);
        disk = disk64;
        cdDisk = cdDisk64;
        onDisk = onDisk64;
        total = total64;
        cdSize = cdSize64;
        cdOffset = cdOffset64;
        cdEnd = z64Pos;
    }
    // Only one disk and exactly one entry are accepted.
    if (disk != 0 || cdDisk != 0 || onDisk != 1 || total != 1)
        return fail(_("The zip file does not hold exactly one entry"));
    // The directory must end exactly where the end records begin, at the zip64 record when there
    // is one.
    if (cdOffset + cdSize != quint64(cdEnd))
        return fail(damaged);

    TCentralRecord c;
    // The one record must fill the directory exactly, so a second entry or trailing bytes fail.
    if (!readCentral(s, qint64(cdOffset), qint64(cdSize), c) || c.Length != qint64(cdSize))
        return fail(_("The zip central directory is damaged"));

    // The local header must say the same as its directory record.
    const bool streamed = info.Flag & 0x0008;
    bool localZip64 = false;
    int localAesVersion = 0, localKeyMode = 0, localActual = -1;
    const bool extraOk = walkExtra(info.Extra, [&](quint16 id, const char *d, int len) {
        if (id == kZip64ExtraId)
            localZip64 = true;
        else if (id == kAesExtraId) {
            if (len != 7)
                return false;
            localAesVersion = GetLE16(d);
            localKeyMode = uchar(d[4]);
            localActual = GetLE16(d + 5);
        }
        return true;
    });
    // The entry must start at offset 0 on disk 0. Version, flags, method, time, name bytes and the
    // AES values must match exactly. The zip64 fields are not compared here.
    if (!extraOk || c.LocalOffset != 0 || c.DiskStart != 0 || c.Version != info.Version ||
        c.Flag != info.Flag || c.Method != info.Method || c.TimeStamp != info.TimeStamp ||
        c.NameBytes != info.NameBytes || c.KeyMode != localKeyMode || c.ActualMethod != localActual ||
        c.AesVendorVersion != localAesVersion)
        return fail(_("The zip central directory does not match the local header"));
    // What readers can do: deflate or stored, AES only in the WinZip form, no other encryption.
    const bool aes = info.Method == 99;
    const int method = aes ? c.ActualMethod : info.Method;
    // Rejects strong encryption (0x0040), masked headers (0x2000), an encryption bit that
    // disagrees with method 99, any method other than stored and deflate, and a version needed
    // above 5.1 for AES or 4.5 otherwise. AES also needs key mode 1 to 3 and vendor version 1 or
    // 2.
    if ((info.Flag & (0x0040 | 0x2000)) || (bool(info.Flag & 0x0001) != aes) ||
        (method != 0 && method != 8) || (info.Version >> 8) != 0 || (info.Version & 0xFF) > (aes ? 51 : 45) ||
        (aes && (c.KeyMode < 1 || c.KeyMode > 3 || (c.AesVendorVersion != 1 && c.AesVendorVersion != 2))))
        return fail(_("Unsupported file format"));
    qint64 dataEnd = info.DataStart + c.CSize;
    // The descriptor may begin with the optional signature. Its CRC and sizes are copied into info
    // for the verifier. Example: no signature and 32-bit sizes make 12 bytes; signature and 64-bit
    // sizes make 24.
    if (streamed) {
        // Sizes and CRC follow the data in a descriptor that must agree with the directory.
        char d[24];
        // Reads 4 bytes first to learn whether the signature is there, then reads the whole
        // descriptor again from the same place.
        if (!s->Seek(dataEnd) || !readExact(s, d, 4))
            return fail(damaged);
        const bool sig = GetLE32(d) == 0x08074B50;
        // With a zip64 field in the local header the descriptor holds 8-byte sizes.
        const bool big = localZip64 || c.CSize > 0xFFFFFFFFLL || c.USize > 0xFFFFFFFFLL;
        const int len = (sig ? 4 : 0) + 4 + (big ? 16 : 8);
        if (!s->Seek(dataEnd) || !readExact(s, d, len))
            return fail(damaged);
        const char *f = d + (sig ? 4 : 0);
        const qint64 dc = big ? qint64(GetLE64(f + 4)) : GetLE32(f + 4);
        const qint64 du = big ? qint64(GetLE64(f + 12)) : GetLE32(f + 8);
        if (GetLE32(f) != c.Crc || dc != c.CSize || du != c.USize)
            return fail(damaged);
        info.Crc = c.Crc;
        info.CSize = c.CSize;
        info.USize = c.USize;
        dataEnd += len;
    } else if (c.Crc != info.Crc || c.CSize != info.CSize || c.USize != info.USize) {
        return fail(_("The zip central directory does not match the local header"));
    }
    // The data, with any descriptor, must end exactly where the directory begins. A stored entry
    // without AES must have equal compressed and uncompressed sizes.
    if (dataEnd != qint64(cdOffset) || (method == 0 && !aes && info.CSize != info.USize))
        return fail(damaged);
    // Leaves the stream at the entry data, which ZipVerify reads next.
    if (!s->Seek(info.DataStart))
        return fail(damaged);
    return true;
}
