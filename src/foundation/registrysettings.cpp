#include "registrysettings.h"

#include "meminifile.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace qv {
namespace {

QString g_machineFile;

QString readString(const QString &file, const QString &section, const QString &name, const QString &Default)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Default;
    QByteArray bytes = f.readAll();
    // Unlike the suite's own files, these are edited by hand on this system: text without a
    // byte-order mark that is valid UTF-8 is taken as UTF-8 (a path like /home/jürgen).
    const bool marked =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!marked) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(bytes); // decoding happens on conversion
        if (!utf8.hasError())
            bytes = QByteArray("\xEF\xBB\xBF") + bytes;
    }
    TMemIniFile ini{QString()};
    ini.LoadFromBytes(bytes);
    const QString value = ini.ReadString(section, name, QString());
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
