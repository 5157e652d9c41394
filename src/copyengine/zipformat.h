#pragma once

#include <QByteArray>
#include <QString>

class TStream;

// Byte-level pieces of the gz and single-entry zip files the engine writes and reads.

constexpr quint32 kZipLocalSig = 0x04034B50;
constexpr quint32 kZipCentralSig = 0x02014B50;
constexpr quint32 kZipEndSig = 0x06054B50;
constexpr quint32 kZip64EndSig = 0x06064B50;
constexpr quint32 kZip64LocatorSig = 0x07064B50;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kAesExtraId = 0x9901;
constexpr quint16 kGzKeyModeId = 0x4B5A; // "ZK"
// Sources above this size get zip64 fields (leaving room for deflate's worst-case growth).
constexpr qint64 kZip64Threshold = 0xFF000000LL;
// Encrypted output needs the compressed data first; up to this size it stays in memory.
constexpr qint64 kInMemoryLimit = 0x3200000LL;

// What a gz header says.
struct TGzHeaderInfo {
    QString Name;
    quint32 ModTime = 0;
    int KeyMode = -1;
    qint64 CSize = 0;
    qint64 USize = 0;
    qint64 DataStart = 0;
    bool SizesStored = false; // CSize and USize came from the engine's subfield
};

// What a zip local header says.
struct TZipFileInfo {
    QString Filename;
    quint16 Flag = 0;
    quint16 Method = 0;
    quint32 TimeStamp = 0;
    quint32 Crc = 0;
    qint64 CSize = 0;
    qint64 USize = 0;
    int KeyMode = 0;
    int ActualMethod = 0; // method inside an AES entry
    qint64 DataStart = 0;
    // As stored, for comparing with the central directory.
    quint16 Version = 0;
    QByteArray NameBytes;
    QByteArray Extra;
    int AesVendorVersion = 0;
};

// Little-endian appenders.
void PutLE16(QByteArray &b, quint32 v);
void PutLE32(QByteArray &b, quint32 v);
void PutLE64(QByteArray &b, quint64 v);
quint16 GetLE16(const char *p);
quint32 GetLE32(const char *p);
quint64 GetLE64(const char *p);

// Name bytes for a gz header: Windows-1252 when every character is below 256, else UTF-8.
QByteArray GzNameBytes(const QString &name, bool *utf8);
// Name bytes for a zip entry: code page 437 where the name allows it, else UTF-8.
QByteArray ZipNameBytes(const QString &name, bool *utf8);
QString ZipNameFromBytes(const QByteArray &bytes, bool utf8);

// 0, 8 (no gz identification, a method other than deflate, reserved flag bits, a wrong
// header CRC) or 4 (unreadable). Flag 0x20 is accepted only with the engine's key-mode
// subfield (its encrypted form).
int ReadGzHeader(TStream *stream, TGzHeaderInfo &info);
// 0, 8 (no local header signature) or 4 (unreadable).
int ReadZipLocalHeader(TStream *stream, TZipFileInfo &info);
// Checks that the file is one entry whose central directory and end records (zip64 ones
// when used) agree with its local header `info` and with the file's layout, as other zip
// readers demand. Entries with their sizes behind the data get them from the directory.
// True when sound; otherwise `why` tells what is wrong. Leaves the stream at the data.
bool CheckZipDirectory(TStream *stream, TZipFileInfo &info, QString *why);
