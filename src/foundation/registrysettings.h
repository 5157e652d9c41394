#pragma once

#include <QString>

// The registry of other systems is a settings file in the suite's format here:
// section = key path, key = value name.
namespace qv {

// Per user (HKEY_CURRENT_USER): $XDG_CONFIG_HOME/quorvane-registry.ini.
QString UserRegistryFile();
// Per machine (HKEY_LOCAL_MACHINE): /etc/quorvane-registry.ini.
QString MachineRegistryFile();
// Points the machine file elsewhere (tests); an empty path restores /etc.
void SetMachineRegistryFile(const QString &path);

// `key` without its root, e.g. "Software\\Quorvane6"; a missing file, key or value gives `Default`,
// and so does an empty value.
QString ReadUserRegistryString(const QString &key, const QString &name, const QString &Default);
QString ReadMachineRegistryString(const QString &key, const QString &name, const QString &Default);

} // namespace qv
