/*
 * Reads backup task files for folder monitoring. CheckTask judges whether a task file can be used
 * at all and collects the source folders that exist. ReadTaskSettings finds the task section whose
 * source matches a monitor entry's folder. It copies the destination, compression and the file and
 * subfolder filters into that entry, and marks the entry mtInvalid on failure. Messages go to the
 * optional m_log callback, and two helpers build the texts for unusable tasks.
 */
#include "taskreader.h"

#include "copyengine/efiltererror.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "montask.h"
#include "tasks/taskkeys.h"

#include <QFileInfo>

namespace {

namespace K = BujKeys;

QString dirSection(int i)
{
    return K::DirSection(i);
}

QString withSlash(const QString &path)
{
    // An empty path stays empty, so a missing destination never becomes "/".
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString withoutSlash(QString path)
{
    // Strips trailing slashes but keeps a lone "/": "/x/docs//" gives "/x/docs".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool isDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Subfolder names of a task that point elsewhere are not relative paths.
bool isAbsoluteName(const QString &name)
{
    // A name is absolute when it starts with '/', '\\' or ':' (the volume-label form), or has a
    // drive prefix such as "D:".
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char(':')))
        return true;
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

} // namespace

TaskReader::TaskReader(const QString &driveId, const QString &noCompress)
    : m_driveId(driveId), m_noCompress(noCompress)
{
}

void TaskReader::log(const QString &line) const
{
    if (m_log)
        m_log(line);
}

int TaskReader::CheckTask(const QString &taskFile, QList<SourceDir> *dirs, QStringList *missing) const
{
    // NotFound for a missing file, Unreadable for a load error; otherwise Usable or Unsuitable.
    if (taskFile.isEmpty() || !QFileInfo(taskFile).isFile())
        return NotFound;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(taskFile);
    if (!ini.LoadError().isEmpty())
        return Unreadable;
    QString dest = ini.ReadString(K::Global, K::Destination.Name(), QString());
    if (!dest.isEmpty())
        dest = withSlash(dest);
    // Usable needs no FTP, DestMode 0 or 1, no encryption and fewer than two '%' in the
    // destination. For example, "/b/%a%/" has two and fails.
    bool usable = !ini.ReadBool(K::Global, K::FtpBackup.Name(), false)
                  && ini.ReadInteger(K::Global, K::DestMode.Name(), 0) <= 1
                  && ini.ReadInteger(K::Global, K::Encrypt.Name(), 0) == 0 && dest.count(QLatin1Char('%')) < 2;
    // Source sections are read only when dirs is given. DirCount 0 makes the task unsuitable.
    // Missing sections are skipped, existing folders are collected, absent ones go to missing, and
    // empty sources are ignored.
    if (usable && dirs) {
        const int n = ini.ReadInteger(K::Global, K::DirCount.Name(), 0);
        if (n == 0)
            usable = false;
        for (int i = 0; i < n; ++i) {
            const QString section = dirSection(i);
            if (!ini.SectionExists(section))
                continue;
            const QString source = ini.ReadString(section, K::Source.Name(), QString());
            if (isDirectory(source))
                dirs->append({source, i});
            else if (missing && !source.isEmpty())
                missing->append(source);
        }
    }
    return usable ? Usable : Unsuitable;
}

int TaskReader::ReadTaskSettings(TMonTask &entry) const
{
    // Every failure path marks the entry invalid and returns 2.
    const auto invalid = [&entry] {
        entry.MonStatus = mtInvalid;
        return 2;
    };
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(entry.BuTask);
    if (!QFileInfo(entry.BuTask).isFile()) {
        log(entry.BuTask + QStringLiteral(": ") + _("File not found"));
        return invalid();
    }
    if (!ini.LoadError().isEmpty()) {
        log(entry.BuTask + QStringLiteral(": ") + ini.LoadError());
        return invalid();
    }
    const int n = ini.ReadInteger(K::Global, K::DirCount.Name(), 0);
    // File names differ by case on Linux: /x/Docs and /x/docs are two folders.
    int k = -1;
    // The first section whose source equals entry.Dir wins. The comparison ignores trailing
    // slashes but not case.
    for (int i = 0; i < n && k < 0; ++i) {
        const QString source = ini.ReadString(dirSection(i), K::Source.Name(), QString());
        if (!source.isEmpty() && withoutSlash(source) == withoutSlash(entry.Dir))
            k = i;
    }
    if (k < 0) {
        log(QString(_("Directory \"%1\" not specified in %2!")).arg(entry.Dir, entry.BuTask));
        return invalid();
    }
    // The folder must be named in the task and also exist now.
    if (!isDirectory(entry.Dir)) {
        log(QString(_("Directory \"%1\" not found!")).arg(entry.Dir));
        return invalid();
    }

    const QString dest = ini.ReadString(K::Global, K::Destination.Name(), QString());
    entry.DestDir = withSlash(dest);
    entry.DestMode = ini.ReadInteger(K::Global, K::DestMode.Name(), 0);
    // The drive id applies only in DestMode 0, falling back to the suite default; in other modes
    // it is empty.
    entry.DrvId = entry.DestMode == 0 ? ini.ReadString(K::Global, K::DriveId.Name(), m_driveId) : QString();
    // Compress is 0 for off, 1 for compressed and 2 for zip.
    if (!ini.ReadBool(K::Global, K::Compress.Name(), false))
        entry.Compress = 0;
    else
        entry.Compress = ini.ReadBool(K::Global, K::CompressAsZip.Name(), false) ? 2 : 1;
    const QString noComp = ini.ReadString(K::Global, K::NoCompTypes.Name(), QString());
    // "#" means no excluded types, an empty value takes the suite list, and any other value is the
    // task's own list.
    if (noComp == QLatin1String("#"))
        entry.NoCompCommaText.clear();
    else if (noComp.isEmpty())
        entry.NoCompCommaText = m_noCompress;
    else
        entry.NoCompCommaText = noComp;

    const QString section = dirSection(k);
    TMonFilter &f = entry.MonFilter;
    f.FileFilter.SetRegular(ini.ReadBool(section, K::Regular.Name(), false));
    f.FileFilter.SetMode(TTextFilter::ModeFromInt(ini.ReadInteger(section, K::FilterMode.Name(), 0)));
    QString text = ini.ReadString(section, K::Filter.Name(), f.FileFilter.MatchAll());
    // "*.*" is replaced by the filter's own match-all text before parsing.
    text.replace(QStringLiteral("*.*"), f.FileFilter.MatchAll());
    try {
        f.FileFilter.SetFilter(text);
    } catch (const EFilterError &) {
        // A broken stored filter falls back to match-all.
    }
    // A file filter keeps "*" as "*.*", so ask the filter rather than compare the text.
    if (!f.FileFilter.Regular() && f.FileFilter.IsMatchAll())
        f.FileFilter.SetMode(fmOff);

    // BackupMode 0 reads the include list. Any other value, including the default 1, reads the
    // exclude list.
    f.IncludeExts = ini.ReadInteger(section, K::BackupMode.Name(), 1) == 0;
    f.ExtList.SetCommaText(ini.ReadString(section, f.IncludeExts ? K::Include.Name() : K::Exclude.Name(),
                                          QString()));
    f.IncludeSubDirs = ini.ReadBool(section, K::IncludeDirs.Name(), false);
    f.SubDirList.Clear();
    const int subCount = ini.ReadInteger(section, K::SubCount.Name(), 0);
    for (int j = 0; j < subCount; ++j) {
        QString sub = ini.ReadString(section, K::SubDirKey(j), QString());
        // Surrounding quotes are stripped: "\"My Docs\"" gives My Docs. Empty and absolute names
        // are then skipped.
        if (sub.size() >= 2 && sub.startsWith(QLatin1Char('"')) && sub.endsWith(QLatin1Char('"')))
            sub = sub.mid(1, sub.size() - 2);
        if (!sub.isEmpty() && !isAbsoluteName(sub))
            f.SubDirList.Add(sub);
    }

    f.SubDirFilter.SetRegular(false);
    const QString dirFilter = ini.ReadString(section, K::DirFilterMasks.Name(), QString());
    if (dirFilter.isEmpty()) {
        f.SubDirFilter.SetMode(fmOff);
    } else {
        QString masks = dirFilter;
        // A leading '#' marks a regular expression unless the second character is also '#'. Either
        // way the first character is dropped. "#^a.*" gives the regex "^a.*", "##x" gives the
        // masks "#x", and "#" alone gives empty masks that are not a regex.
        if (masks.startsWith(QLatin1Char('#'))) {
            f.SubDirFilter.SetRegular(masks.size() >= 2 && masks.at(1) != QLatin1Char('#'));
            masks = masks.mid(1);
        }
        // Commas become '|' so stored mask lists use the filter's separator, and a non-empty
        // subfolder filter is always include mode.
        masks.replace(QLatin1Char(','), QLatin1Char('|'));
        f.SubDirFilter.SetMode(fmInclude);
        try {
            f.SubDirFilter.SetFilter(masks);
        } catch (const EFilterError &) {
        }
    }
    // 0 means the entry is filled and its MonStatus is left unchanged.
    return 0;
}

QString TaskReader::InvalidSettingsText(const QString &taskFile)
{
    return QString(_("The backup task \"%1\" has invalid settings!")).arg(taskFile);
}

// Builds the invalid-settings line followed by the conditions a task must meet, joined by CRLF.
QString TaskReader::TaskConditionsText(const QString &taskFile)
{
    const QString crlf = QStringLiteral("\r\n");
    return InvalidSettingsText(taskFile) + crlf + _("The following conditions must be met for Dirsentry:") + crlf
           + _("Backup method") + QStringLiteral(": ") + _("Separate files") + QStringLiteral(" - ")
           + _("Separate directories for drives") + crlf + _("or") + QLatin1Char(' ')
           + _("Original full directory structure") + QStringLiteral(", ") + _("no FTP, no encryption, no placeholders");
}
