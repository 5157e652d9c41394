#pragma once

#include <QtGlobal>

// Bits of the copy engine's option set that the watchdog uses.
namespace DsCopyOption {
constexpr quint16 Compress = 1u << 0;
constexpr quint16 ZipCompress = 1u << 1;
constexpr quint16 Overwrite = 1u << 3;
constexpr quint16 Attributes = 1u << 7;
constexpr quint16 TimeStamp = 1u << 8;
constexpr quint16 TempName = 1u << 13;
// Every file: replace, keep attributes and time stamps (0x188).
constexpr quint16 Base = Overwrite | Attributes | TimeStamp;
} // namespace DsCopyOption
