#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The inotify event record as the kernel writes it: wd, mask, cookie, name length,
// then the zero-padded name. The values mirror the kernel ABI (checked against
// <sys/inotify.h> in inotifysource.cpp) so that the decoder and the test fakes
// build without Linux headers.
namespace ino {

inline constexpr uint32_t Modify = 0x00000002;
inline constexpr uint32_t Attrib = 0x00000004;
inline constexpr uint32_t CloseWrite = 0x00000008;
inline constexpr uint32_t MovedFrom = 0x00000040;
inline constexpr uint32_t MovedTo = 0x00000080;
inline constexpr uint32_t Create = 0x00000100;
inline constexpr uint32_t Delete = 0x00000200;
inline constexpr uint32_t DeleteSelf = 0x00000400;
inline constexpr uint32_t MoveSelf = 0x00000800;
inline constexpr uint32_t Unmount = 0x00002000;
inline constexpr uint32_t QOverflow = 0x00004000;
inline constexpr uint32_t Ignored = 0x00008000;
inline constexpr uint32_t OnlyDir = 0x01000000;
inline constexpr uint32_t DontFollow = 0x02000000;
inline constexpr uint32_t ExclUnlink = 0x04000000;
inline constexpr uint32_t IsDir = 0x40000000;

inline constexpr int HeaderSize = 16;

struct Record {
    int wd = 0;
    uint32_t mask = 0;
    uint32_t cookie = 0;
    QByteArray name; // without the zero padding
};

// Appends the complete records found in data to out; a truncated record at the end
// is left alone. Returns the number of bytes consumed.
qsizetype DecodeRecords(const char *data, qsizetype size, QList<Record> *out);

// One record in the kernel's layout (name padded like the kernel pads it).
QByteArray EncodeRecord(int wd, uint32_t mask, uint32_t cookie, const QByteArray &name = QByteArray());

} // namespace ino
