/*
 * Converts Dirsentry.ini to and from a DirsentryConfig plus a list of TMonTask entries. Load
 * starts from the caller's defaults, reads the global keys, then rebuilds up to MaxEntries
 * entries, each with its task, folder, retention, enabled mark and pending files. Pending file
 * names are reduced to paths relative to the entry's folder. Save erases the old global and
 * monitor sections and writes everything again. A write error comes back as false plus a message.
 */
#include "dirsentrysettings.h"

#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"
#include "settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

// Zero-padded to two digits: index 3 gives "Monitor03".
QString DsKeys::MonitorSection(int index)
{
    return QStringLiteral("Monitor%1").arg(index, 2, 10, QLatin1Char('0'));
}

// Zero-padded to three digits: index 7 gives "File007".
QString DsKeys::PendingFileKey(int index)
{
    return QStringLiteral("File%1").arg(index, 3, 10, QLatin1Char('0'));
}

namespace {

// The key's own default wins over `fallback`; `fallback` applies only when the key carries no
// valid default.
int readInt(const TMemIniFile &ini, const SettingKey &key, int fallback)
{
    return ini.ReadInteger(key.Section(), key.Name(),
                           key.defaultValue.isValid() ? key.defaultValue.toInt() : fallback);
}

// A key without a valid default reads as false when absent.
bool readBool(const TMemIniFile &ini, const SettingKey &key)
{
    return ini.ReadBool(key.Section(), key.Name(), key.defaultValue.toBool());
}

} // namespace

QString DirsentrySettings::PendingFileName(const QString &dir, const QString &stored)
{
    // An empty stored name gives an empty result, so nothing is queued for it.
    if (stored.isEmpty())
        return {};
    // With dir "/data", "/data/sub/a.txt" becomes "sub/a.txt" and matches a relative entry for the
    // same file.
    QString name = QDir::isAbsolutePath(stored) ? QDir(dir).relativeFilePath(stored) : stored;
    // Folds "a/../../b" into "../b", so the checks below see where the path really leads.
    name = QDir::cleanPath(name);
    // Rejects the folder itself and anything above it or on another root: "../x" and "/other/y"
    // both give an empty text.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(name))
        return {};
    return name;
}

void DirsentrySettings::Load(const QString &iniName, const DirsentryConfig &defaults, DirsentryConfig *config,
                             EntryList *entries)
{
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    *config = defaults;
    config->top = readInt(ini, DsKeys::Top, defaults.top);
    config->left = readInt(ini, DsKeys::Left, defaults.left);
    // The stored height is never allowed below the designed height.
    config->height = std::max(readInt(ini, DsKeys::Height, defaults.height), defaults.height);
    config->width = readInt(ini, DsKeys::Width, defaults.width);
    config->jobDir = ini.ReadString(DsKeys::JobDir.Section(), DsKeys::JobDir.Name(), defaults.jobDir);
    // An absent interval means 1800 seconds unless the key defines its own default.
    config->interval = readInt(ini, DsKeys::Interval, 1800);
    config->sysTray = readBool(ini, DsKeys::SysTray);
    config->writeLog = readBool(ini, DsKeys::WriteLog);
    config->catchUp = readBool(ini, DsKeys::CatchUp);
    // Any list beyond MaxEntries is ignored.
    const int count = std::min(readInt(ini, DsKeys::Count, 0), DsKeys::MaxEntries);

    // The output list is emptied first, so Load replaces it rather than appending.
    entries->clear();
    for (int i = 0; i < count; ++i) {
        const QString section = DsKeys::MonitorSection(i);
        const QString task = ini.ReadString(section, DsKeys::BackupTask.Name(), QString());
        // An entry whose task file is missing is kept: the checks mark it, and it works again
        // when the file returns.
        if (task.isEmpty())
            continue;
        auto entry =
            std::make_unique<TMonTask>(task, ini.ReadString(section, DsKeys::Directory.Name(), QString()));
        entry->RetainBak =
            ini.ReadInteger(section, DsKeys::RetainBak.Name(), DsKeys::RetainBak.defaultValue.toInt());
        // An entry without an Enabled key counts as enabled.
        entry->MonStatus = ini.ReadBool(section, DsKeys::Enabled.Name(), true) ? mtEnabled : mtDisabled;
        // One pass over the section: thousands of pending files are read in linear time.
        QHash<QString, QString> values;
        for (const QString &line : ini.ReadSectionValues(section)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq).toLower(), line.mid(eq + 1));
        }
        // The stored count is not trusted: a damaged or hostile value must not make the
        // start-up loop for ages. The section cannot hold more files than it has keys, and
        // the list ends at the first missing key.
        const int files =
            int(std::min<qsizetype>(ini.ReadInteger(section, DsKeys::FileCount.Name(), 0), values.size()));
        for (int j = 0; j < files; ++j) {
            const auto it = values.constFind(DsKeys::PendingFileKey(j).toLower());
            if (it == values.constEnd())
                break;
            // Names leading outside the folder come back empty and are dropped here.
            const QString file = PendingFileName(entry->Dir, *it);
            if (!file.isEmpty())
                entry->FileList.Add(file);
        }
        entries->push_back(std::move(entry));
    }
}

bool DirsentrySettings::Save(const QString &iniName, const DirsentryConfig &config, const EntryList &entries,
                             QString *error)
{
    try {
        // All keys are written into this object and reach disk only at Save() below.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, false);
        // Erasing first removes Global keys this version no longer writes.
        ini.EraseSection(QStringLiteral("Global"));
        ini.WriteProgramInfo();
        ini.WriteInteger(DsKeys::Top.Section(), DsKeys::Top.Name(), config.top);
        ini.WriteInteger(DsKeys::Left.Section(), DsKeys::Left.Name(), config.left);
        ini.WriteInteger(DsKeys::Height.Section(), DsKeys::Height.Name(), config.height);
        ini.WriteInteger(DsKeys::Width.Section(), DsKeys::Width.Name(), config.width);
        ini.WriteString(DsKeys::JobDir.Section(), DsKeys::JobDir.Name(), config.jobDir);
        ini.WriteInteger(DsKeys::Interval.Section(), DsKeys::Interval.Name(),
                         config.interval < 1 ? -1 : config.interval);
        ini.WriteBool(DsKeys::SysTray.Section(), DsKeys::SysTray.Name(), config.sysTray);
        ini.WriteBool(DsKeys::WriteLog.Section(), DsKeys::WriteLog.Name(), config.writeLog);
        ini.WriteBool(DsKeys::CatchUp.Section(), DsKeys::CatchUp.Name(), config.catchUp);
        ini.WriteInteger(DsKeys::Count.Section(), DsKeys::Count.Name(), int(entries.size()));
        // Every possible monitor section is cleared first, so a list that shrank from 5 to 3
        // entries leaves no Monitor03 or Monitor04 behind.
        for (int i = 0; i < DsKeys::MaxEntries; ++i) {
            const QString section = DsKeys::MonitorSection(i);
            if (ini.SectionExists(section))
                ini.EraseSection(section);
        }
        const int n = std::min(int(entries.size()), DsKeys::MaxEntries);
        for (int i = 0; i < n; ++i) {
            const TMonTask &e = *entries.at(i);
            const QString section = DsKeys::MonitorSection(i);
            ini.WriteString(section, DsKeys::BackupTask.Name(), e.BuTask);
            ini.WriteString(section, DsKeys::Directory.Name(), e.Dir);
            ini.WriteInteger(section, DsKeys::RetainBak.Name(), e.RetainBak);
            // Invalid entries come back disabled; one that only lacks its task file keeps its mark.
            ini.WriteBool(section, DsKeys::Enabled.Name(), e.StoredEnabled());
            // Files a running worker has taken over count as pending until it has copied
            // them: if the process dies meanwhile, the next start copies them again.
            QStringList pending = e.FileList.Items();
            // Files in both lists are written once, so a reload cannot queue them twice.
            for (const QString &file : e.BuFiles.Items()) {
                if (!e.FileList.Contains(file))
                    pending.append(file);
            }
            // The count written equals the number of FileNNN keys below, which is the bound Load
            // trusts together with the section size.
            ini.WriteInteger(section, DsKeys::FileCount.Name(), int(pending.size()));
            for (int j = 0; j < pending.size(); ++j)
                ini.WriteString(section, DsKeys::PendingFileKey(j), pending.at(j));
        }
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
