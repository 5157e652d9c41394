#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// A key of the suite's task files: section, name and the value a new task gets.
struct TaskKey {
    const char *section; // empty for the numbered sections ("Dir000", ...)
    const char *name;
    QVariant defaultValue;

    QString Section() const { return QString::fromLatin1(section); }
    QString Name() const { return QString::fromLatin1(name); }
};

// The keys of backup task files (".buj"), defined once: Quillbox writes them, Dirsentry reads
// them, the engine runs them. The Global and Dir lists are in the order a new file gets them.
namespace BujKeys {
inline const QString Unicode = QStringLiteral("Unicode");
inline const QString Global = QStringLiteral("Global");
inline const QString Mail = QStringLiteral("Mail");
inline const QString DirFilter = QStringLiteral("DirFilter");

// [Global]
inline const TaskKey FtpBackup{"Global", "FtpBackup", 0};
inline const TaskKey Destination{"Global", "Destination", QString()};
inline const TaskKey Note{"Global", "Note", QString()};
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
inline const TaskKey Source{"", "Source", QString()};
inline const TaskKey Volume{"", "Volume", QString()};
inline const TaskKey Regular{"", "Regular", 0};
inline const TaskKey FilterMode{"", "FilterMode", 0};
inline const TaskKey Filter{"", "Filter", QString()};
inline const TaskKey ExtRegular{"", "ExtRegular", 0};
inline const TaskKey ExtFilterMode{"", "ExtFilterMode", 0};
inline const TaskKey ExtFilter{"", "ExtFilter", QStringLiteral("*")};
inline const TaskKey Attributes{"", "Attributes", 0};
inline const TaskKey SyncCount{"", "SyncCount", 0};
inline const TaskKey BackupMode{"", "BackupMode", 1};
inline const TaskKey Include{"", "Include", QString()};
inline const TaskKey Exclude{"", "Exclude", QString()};
inline const TaskKey DirFilterMasks{"", "DirFilter", QString()};
inline const TaskKey IncludeDirs{"", "IncludeDirs", 0};
inline const TaskKey SubCount{"", "SubCount", 0};

// [DirFilter]
inline const TaskKey MaskCount{"DirFilter", "Count", 0};

QString DirSection(int index); // "Dir000" ..
QString MaskKey(int index);    // "Mask000" ..
QString SubDirKey(int index);  // "SubDir000" ..
} // namespace BujKeys
