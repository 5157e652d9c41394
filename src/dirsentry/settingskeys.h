#pragma once

#include <QVariant>

// The keys of Dirsentry.ini, defined once so that reading and writing agree.
struct SettingKey {
    enum Type { Integer, Boolean, String };
    const char *section;
    const char *name;
    Type type;
    QVariant defaultValue; // invalid: the default depends on the machine (position, folders)

    QString Section() const { return QString::fromLatin1(section); }
    QString Name() const { return QString::fromLatin1(name); }
};

namespace DsKeys {
// [Config]
inline const SettingKey Top{"Config", "Top", SettingKey::Integer, QVariant()};
inline const SettingKey Left{"Config", "Left", SettingKey::Integer, QVariant()};
inline const SettingKey Height{"Config", "Height", SettingKey::Integer, QVariant()};
inline const SettingKey Width{"Config", "Width", SettingKey::Integer, QVariant()};
inline const SettingKey JobDir{"Config", "JobDir", SettingKey::String, QVariant()};
inline const SettingKey Interval{"Config", "Interval", SettingKey::Integer, 1800};
inline const SettingKey SysTray{"Config", "SysTray", SettingKey::Boolean, false};
inline const SettingKey WriteLog{"Config", "WriteLog", SettingKey::Boolean, false};
inline const SettingKey Count{"Config", "Count", SettingKey::Integer, 0};
inline const SettingKey CatchUp{"Config", "CatchUp", SettingKey::Boolean, true};
// [MonitorNN]; the section name is given when reading or writing
inline const SettingKey BackupTask{"", "BackupTask", SettingKey::String, QString()};
inline const SettingKey Directory{"", "Directory", SettingKey::String, QString()};
inline const SettingKey RetainBak{"", "RetainBak", SettingKey::Integer, 0};
inline const SettingKey Enabled{"", "Enabled", SettingKey::Boolean, true};
inline const SettingKey FileCount{"", "Count", SettingKey::Integer, 0};

constexpr int MaxEntries = 25;
QString MonitorSection(int index);   // "Monitor00" ..
QString PendingFileKey(int index);   // "File000" ..
} // namespace DsKeys
