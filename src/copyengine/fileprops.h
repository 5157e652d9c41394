#pragma once

#include "filedata.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <sys/types.h>

// File properties that a copy carries besides the data: time stamps, attributes,
// extended attributes (the Linux form of alternate data streams), access lists and
// the (always empty) document summary; and the time conversions the headers use.

// Windows-style attribute bits as seen by the copy engine.
namespace FileAttr {
constexpr quint32 ReadOnly = 0x01;
constexpr quint32 Directory = 0x10;
constexpr quint32 Archive = 0x20;
}

// Document summary: property sets with their values. Linux files carry none.
struct TFileProperty {
    quint32 PropId = 0;
    QVariant PropVariant;
};
using TFilePropertyArray = QList<TFileProperty>;
struct TFilePropertySet {
    QUuid FormatId;
    TFilePropertyArray PropArray;
};
using TFileSummary = QList<TFilePropertySet>;

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeUnixEpoch = 116444736000000000LL;

qint64 UnixToFileTime(qint64 seconds, qint64 nanoseconds = 0);
qint64 CurrentFileTime();
// 32-bit DOS date (high word) and time of the file time in local time; 0xFFFFFFFF on failure.
quint32 FileTimeToDosTime(qint64 fileTime);
// Seconds since 1 January 1970 (rounded).
qint64 FileTimeToUnixTime(qint64 fileTime);

// Attribute mask derived from the POSIX mode.
quint32 FileAttrFromMode(mode_t mode);
// Size, attributes and time stamps of a file (symbolic links followed); errno or 0.
int ReadFileData(const QString &path, TFileData &data);
// errno or 0.
int GetFileAttr(const QString &path, quint32 *attr);
// Applies the read-only bit: set removes every write permission, clear makes the file
// owner-writable. Other bits have no Linux counterpart. errno or 0.
int SetFileAttr(const QString &path, quint32 attr);

// Sets last write (and with setAll also last access) time; the creation time cannot be set.
// With check, times that are unusable or more than a day in the future become now. errno or 0.
int SetFileTimestamps(const QString &path, const TFileTimestamps &ts, bool check, bool setAll,
                      bool followLink);

// Copies the user.* extended attributes; errno or 0 (a source without any copies nothing).
int CopyFileStreams(const QString &source, const QString &dest);
// Copies the POSIX access list (and the default list of folders); errno or 0.
int CopyFileAcl(const QString &source, const QString &dest);

// Always an empty summary on Linux; both return 0.
int ReadFileSummary(const QString &path, TFileSummary &summary);
int WriteFileSummary(const QString &path, const TFileSummary &summary);
