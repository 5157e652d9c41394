/*
 * Defines every key of the suite's task files once, as TaskKey constants holding section, name and
 * the value a new file gets: BujKeys for backup files, RsjKeys for restore files. Writers walk
 * them in declaration order, as WriteRestoreTask does, and readers use the same constants, so a
 * section, name or default is changed in one place.
 */
#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// A key of the suite's task files: section, name and the value a new task gets.
struct TaskKey {
    // Section() then yields an empty string, so the caller passes DirSection(n) as the section
    // itself.
    const char *section; // empty for the numbered sections ("Dir000", ...)
    const char *name;
    // Either an int or a QString; WriteRestoreTask writes it as text only when its type is
    // QString, otherwise as an integer.
    QVariant defaultValue;

    // Latin-1 conversion suffices because every name here is an ASCII literal.
    QString Section() const { return QString::fromLatin1(section); }
    QString Name() const { return QString::fromLatin1(name); }
};

// The keys of backup task files (".buj"), defined once: Quillbox writes them, Dirsentry reads
// them, the engine runs them. The Global and Dir lists are in the order a new file gets them.
namespace BujKeys {
inline const QString Unicode = QStringLiteral("Unicode");
inline const QString Global = QStringLiteral("Global");
inline const QString Mail = QStringLiteral("Mail");
// Names the [DirFilter] section; the per-folder key with the same name is DirFilterMasks.
inline const QString DirFilter = QStringLiteral("DirFilter");

// [Global]
inline const TaskKey FtpBackup{"Global", "FtpBackup", 0};
inline const TaskKey Destination{"Global", "Destination", QString()};
inline const TaskKey Note{"Global", "Note", QString()};
// Same default as RestoreTask::driveId.
inline const TaskKey DriveId{"Global", "DriveId", QStringLiteral("Drv?")};
inline const TaskKey SendMail{"Global", "SendMail", 0};
inline const TaskKey DeleteFile{"Global", "DeleteFile", 0};
inline const TaskKey DeleteDirs{"Global", "DeleteDirs", 0};
inline const TaskKey Verify{"Global", "Verify", 0};
inline const TaskKey UseVss{"Global", "UseVss", 0};
inline const TaskKey Compress{"Global", "Compress", 0};
inline const TaskKey CompressAsZip{"Global", "CompressAsZip", 0};
inline const TaskKey NoCompTypes{"Global", "NoCompTypes", QString()};
inline const TaskKey Encrypt{"Global", "Encrypt", 0};
inline const TaskKey FixPassword{"Global", "FixPassword", 0};
inline const TaskKey Password{"Global", "Password", QString()};
// 1 short log, 2 long, as RestoreTask notes.
inline const TaskKey LogFile{"Global", "LogFile", 1};
inline const TaskKey LogName{"Global", "LogName", QString()};
inline const TaskKey Timespan{"Global", "Timespan", 2};
inline const TaskKey IgnoreDst{"Global", "IgnoreDst", 1};
inline const TaskKey AllowJunctions{"Global", "AllowJunctions", 0};
inline const TaskKey FollowJunctions{"Global", "FollowJunctions", 0};
inline const TaskKey ScanDirectories{"Global", "ScanDirectories", 0};
inline const TaskKey NoWriteCache{"Global", "NoWriteCache", 0};
inline const TaskKey TimestampFile{"Global", "TimestampFile", 0};
inline const TaskKey SkipUnavailDir{"Global", "SkipUnavailDir", 0};
inline const TaskKey DestMode{"Global", "DestMode", 0};
inline const TaskKey SyncMode{"Global", "SyncMode", 0};
inline const TaskKey UseRecycler{"Global", "UseRecycler", 0};
inline const TaskKey CopySummary{"Global", "CopySummary", 0};
inline const TaskKey CopyPermissions{"Global", "CopyPermissions", 0};
inline const TaskKey CreationTime{"Global", "CreationTime", 1};
inline const TaskKey EmptyDirs{"Global", "EmptyDirs", 1};
inline const TaskKey ClearDest{"Global", "ClearDest", 0};
inline const TaskKey ArchBit{"Global", "ArchBit", 0};
inline const TaskKey UseArch{"Global", "UseArch", 0};
inline const TaskKey OnlyArch{"Global", "OnlyArch", 0};
inline const TaskKey DirCount{"Global", "DirCount", 0};
// Read, not written by a new task.
inline const TaskKey BackupCount{"Global", "BackupCount", 1};

// [DirNNN]
inline const TaskKey Enabled{"", "Enabled", 1};
// Source of a backup folder section; RsjKeys has its own Source in [Restore].
inline const TaskKey Source{"", "Source", QString()};
inline const TaskKey Volume{"", "Volume", QString()};
inline const TaskKey Regular{"", "Regular", 0};
inline const TaskKey FilterMode{"", "FilterMode", 0};
inline const TaskKey Filter{"", "Filter", QString()};
inline const TaskKey ExtRegular{"", "ExtRegular", 0};
inline const TaskKey ExtFilterMode{"", "ExtFilterMode", 0};
// "*" is the only non-empty default among the DirNNN string keys.
inline const TaskKey ExtFilter{"", "ExtFilter", QStringLiteral("*")};
inline const TaskKey Attributes{"", "Attributes", 0};
inline const TaskKey SyncCount{"", "SyncCount", 0};
inline const TaskKey BackupMode{"", "BackupMode", 1};
inline const TaskKey Include{"", "Include", QString()};
inline const TaskKey Exclude{"", "Exclude", QString()};
// Key "DirFilter" inside a DirNNN section, named differently in C++ from the DirFilter section
// constant.
inline const TaskKey DirFilterMasks{"", "DirFilter", QString()};
inline const TaskKey IncludeDirs{"", "IncludeDirs", 0};
inline const TaskKey SubCount{"", "SubCount", 0};

// [DirFilter]
inline const TaskKey MaskCount{"DirFilter", "Count", 0};

// Indexes are padded to at least three digits, so 1000 gives "Dir1000".
QString DirSection(int index); // "Dir000" ..
QString MaskKey(int index);    // "Mask000" ..
QString SubDirKey(int index);  // "SubDir000" ..
} // namespace BujKeys

// The keys of restore task files (".rsj"), in the order a new file gets them. [Unicode] is
// shared with backup tasks; everything else lies in [Restore].
namespace RsjKeys {
// Section name of every RsjKeys entry.
inline const QString Restore = QStringLiteral("Restore");

inline const TaskKey Source{"Restore", "Source", QString()};
inline const TaskKey DestDir{"Restore", "DestDir", QString()};
// Origin, Overwrite and RestoreMode are always written with these defaults by WriteRestoreTask.
inline const TaskKey Origin{"Restore", "Origin", 0};
inline const TaskKey Overwrite{"Restore", "Overwrite", 0};
inline const TaskKey RestoreMode{"Restore", "RestoreMode", 0};
inline const TaskKey ClearDest{"Restore", "ClearDest", 0};
inline const TaskKey LogFile{"Restore", "LogFile", 1};
inline const TaskKey LogName{"Restore", "LogName", QString()};
// CreationTime through EmptyDirs, and NoDecrypt through SyncSuffix, are likewise written from
// their defaults.
inline const TaskKey CreationTime{"Restore", "CreationTime", 1};
inline const TaskKey CopyPermissions{"Restore", "CopyPermissions", 0};
inline const TaskKey AllowJunctions{"Restore", "AllowJunctions", 0};
inline const TaskKey CopySummary{"Restore", "CopySummary", 0};
// 0 here, unlike the backup EmptyDirs default of 1.
inline const TaskKey EmptyDirs{"Restore", "EmptyDirs", 0};
inline const TaskKey UnCompress{"Restore", "UnCompress", 0}; // 3 zip, 1 gz, 0 plain, -1 none found
inline const TaskKey NoDecrypt{"Restore", "NoDecrypt", 0};
// WriteRestoreTask writes this empty default, so a file it writes carries an empty password.
inline const TaskKey Password{"Restore", "Password", QString()};
inline const TaskKey SecurityCopies{"Restore", "SecurityCopies", 0};
inline const TaskKey BakSecMode{"Restore", "BakSecMode", 0};
inline const TaskKey BakDirs{"Restore", "BakDirs", 1};
inline const TaskKey BakFiles{"Restore", "BakFiles", 1};
// The prefix and suffix defaults are strings, so putDefault writes them as text, while the mode,
// dirs and files keys go out as integers.
inline const TaskKey BakPrefix{"Restore", "BakPrefix", QStringLiteral("~")};
inline const TaskKey BakSuffix{"Restore", "BakSuffix", QStringLiteral("bak")};
inline const TaskKey SyncSecMode{"Restore", "SyncSecMode", 0};
inline const TaskKey SyncDirs{"Restore", "SyncDirs", 1};
inline const TaskKey SyncFiles{"Restore", "SyncFiles", 1};
inline const TaskKey SyncPrefix{"Restore", "SyncPrefix", QStringLiteral("_")};
inline const TaskKey SyncSuffix{"Restore", "SyncSuffix", QStringLiteral("sync")};
inline const TaskKey DirPrefix{"Restore", "DirPrefix", QString()}; // obsolete: removed on writing
// Written from RestoreTask::driveId, whose default matches this one.
inline const TaskKey DriveId{"Restore", "DriveId", QStringLiteral("Drv?")};
// Timespan, IgnoreDst and FtpBackup close the file as defaults, in this order.
inline const TaskKey Timespan{"Restore", "Timespan", 2};
inline const TaskKey IgnoreDst{"Restore", "IgnoreDst", 1};
inline const TaskKey FtpBackup{"Restore", "FtpBackup", 0};
} // namespace RsjKeys
