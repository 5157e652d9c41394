#include "registrysettings.h"

#include "unicodeinifile.h"

#include <QStandardPaths>

namespace qv {
namespace {

QString g_machineFile;

QString readString(const QString &file, const QString &section, const QString &name, const QString &Default)
{
    const QString value = TUnicodeIniFile::CreateForRead(file).ReadString(section, name, QString());
    return value.isEmpty() ? Default : value;
}

} // namespace

QString UserRegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane-registry.ini");
}

QString MachineRegistryFile()
{
    return g_machineFile.isEmpty() ? QStringLiteral("/etc/quorvane-registry.ini") : g_machineFile;
}

void SetMachineRegistryFile(const QString &path)
{
    g_machineFile = path;
}

QString ReadUserRegistryString(const QString &key, const QString &name, const QString &Default)
{
    return readString(UserRegistryFile(), QStringLiteral("HKEY_CURRENT_USER\\") + key, name, Default);
}

QString ReadMachineRegistryString(const QString &key, const QString &name, const QString &Default)
{
    return readString(MachineRegistryFile(), QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, name, Default);
}

} // namespace qv
