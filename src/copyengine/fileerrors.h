#pragma once

#include <QString>
#include <QVariantList>

// Composed copy error codes: number (bits 0-7), kind (bits 8-11) and action (bits 12-15);
// 0 means success.
namespace CopyError {

// kinds
constexpr int Error = 0x100;
constexpr int Warning = 0x200;
constexpr int SecondError = 0x300;

// actions
constexpr int Copy = 0x1000;
constexpr int GZip = 0x2000;
constexpr int GUnzip = 0x3000;
constexpr int Zip = 0x4000;
constexpr int Encrypt = 0x5000;
constexpr int Decrypt = 0x6000;
constexpr int Unzip = 0x7000;

// numbers
constexpr int CannotRead = 4;
constexpr int CannotWrite = 5;
constexpr int IllegalHeader = 8;
constexpr int UserBreak = 128;

// numbers with their kind, as the copy steps return them
constexpr int CreateFailed = 257;      // 0x101
constexpr int OpenFailed = 258;        // 0x102
constexpr int ReadFailed = 260;        // 0x104
constexpr int WriteFailed = 261;       // 0x105
constexpr int AttrFailed = 262;        // 0x106
constexpr int DiskFull = 263;          // 0x107
constexpr int EncryptFailed = 266;     // 0x10A
constexpr int DecryptFailed = 267;     // 0x10B
constexpr int VerifyFailed = 268;      // 0x10C
constexpr int NotFound = 270;          // 0x10E
constexpr int FileExists = 276;        // 0x114
constexpr int VerifyOpenFailed = 278;  // 0x116
constexpr int RenameFailed = 291;      // 0x123
constexpr int AttrWarning = 518;       // 0x206
constexpr int TimestampWarning = 527;  // 0x20F
constexpr int SummaryWarning = 528;    // 0x210
constexpr int AclWarning = 531;        // 0x213
constexpr int StreamsWarning = 549;    // 0x225

inline int Number(int code) { return code & 0xFF; }
inline int Kind(int code) { return code & 0xF00; }
inline int Action(int code) { return code & 0xF000; }
// Warnings say the data arrived but a property could not be carried over.
inline bool IsWarning(int code) { return Kind(code) == Warning; }

} // namespace CopyError

// Text of a composed copy error code, with the file name and an extra info text when given.
QString CopyErrorText(int code, const QString &fileName = QString(), const QString &info = QString());

// "System error: <message> (0x<code>)" for an errno value.
QString SysErrorText(int code);

// printf-like formatting of %s, %d, %u, %x (with width and precision) and %%; a format that
// does not fit its arguments gives "Format error: " and the format itself.
QString SafeFormat(const QString &format, const QVariantList &args);
