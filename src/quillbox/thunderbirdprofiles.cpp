/*
 * Finds Thunderbird's data folder, reads profiles.ini (and installs.ini) into m_list, lets the
 * user pick a profile, and rewrites a profile's folder after a restore. DiscoverProfiles rebuilds
 * m_list and records the file's encoding in m_tbEnc, which the later loads of both files reuse.
 * CheckProfile calls DiscoverProfiles itself, so each check sees the file as it is now.
 * SelectProfile and UpdateProfileEntry work on the list as last discovered. UpdateProfileEntry
 * changes only the keys it must, and moves installation defaults along with the folder.
 */
#include "thunderbirdprofiles.h"

#include "foundation/dialoglayer.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Trailing slashes are removed, but a lone "/" is kept so the root does not become empty.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

const QString kTitle = QStringLiteral("Quillbox");

struct ProfileSection {
    qint64 number;
    QString name;
};

// Every Profile<n> section, in number order (file order among equal numbers).
QList<ProfileSection> profileSections(const ProfileIniFile &ini)
{
    // Up to nine digits fit the int Section field. The match ignores case, so "PROFILE3" counts.
    static const QRegularExpression pattern(QStringLiteral("^profile(\\d{1,9})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<ProfileSection> result;
    QStringList seen;
    for (const QString &name : ini.sections()) {
        const auto match = pattern.match(name);
        if (!match.hasMatch() || seen.contains(name, Qt::CaseInsensitive))
            continue; // a repeated section name is never looked up
        seen.append(name);
        result.append({match.captured(1).toLongLong(), name});
    }
    // stable_sort keeps file order among equal numbers; "Profile01" and "Profile1" both give 1.
    std::stable_sort(result.begin(), result.end(),
                     [](const ProfileSection &a, const ProfileSection &b) { return a.number < b.number; });
    return result;
}

QString firstInstallSection(const ProfileIniFile &ini)
{
    for (const QString &name : ini.sections())
        if (name.startsWith(QLatin1String("install"), Qt::CaseInsensitive))
            return name;
    return QString();
}

} // namespace

QString ThunderbirdDataFolder(const QString &home)
{
    // An empty home means the user's home folder. The candidates are tried first for one holding
    // profiles.ini, then for one that merely exists; with neither, the first is returned even
    // though it is absent.
    const QString base = withSlash(home.isEmpty() ? QDir::homePath() : home);
    const QStringList candidates{base + QStringLiteral(".thunderbird/"),
                                 base + QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird/"),
                                 base + QStringLiteral("snap/thunderbird/common/.thunderbird/")};
    for (const QString &folder : candidates)
        if (QFileInfo(folder + QStringLiteral("profiles.ini")).isFile())
            return folder;
    for (const QString &folder : candidates)
        if (QFileInfo(folder).isDir())
            return folder;
    return candidates.first();
}

// m_tbApp always ends in '/', which the prefix and equality tests in UpdateProfileEntry rely on.
TThunderbirdProfiles::TThunderbirdProfiles(const QString &tbApp) : m_tbApp(withSlash(tbApp)) {}

bool TThunderbirdProfiles::DiscoverProfiles()
{
    m_list.Clear();
    ProfileIniFile ini;
    // A missing or unreadable file leaves m_list empty and returns false.
    if (!QFileInfo(TbProf()).isFile() || !ini.load(TbProf()))
        return false;
    m_tbEnc = ini.encoding();
    m_tbBom = ini.hasBom();

    // The installation's default: installs.ini first, then the copy Thunderbird keeps in profiles.ini.
    QString installDefault;
    const QString install = firstInstallSection(ini);
    if (!install.isEmpty()) {
        // The installation id is the section name after its first seven characters, the length of
        // "install".
        const QString id = install.mid(7);
        const QString installsFile = m_tbApp + QStringLiteral("installs.ini");
        ProfileIniFile installs;
        if (QFileInfo(installsFile).isFile() && installs.load(installsFile, nullptr, &m_tbEnc) &&
            installs.sectionExists(id))
            installDefault = installs.value(id, QStringLiteral("Default"));
        // installs.ini wins; the copy in profiles.ini is used only when that gives no value.
        if (installDefault.isEmpty())
            installDefault = ini.value(install, QStringLiteral("Default"));
    }

    for (const ProfileSection &section : profileSections(ini)) {
        // An absent Name reads as "default-release" and an absent IsRelative as true, the same
        // meanings UpdateProfileEntry assumes.
        const QString name =
            ini.value(section.name, QStringLiteral("Name"), QStringLiteral("default-release"));
        const QString path = ini.value(section.name, QStringLiteral("Path"));
        const bool relative = ini.boolValue(section.name, QStringLiteral("IsRelative"), true);
        const bool isDefault = ini.boolValue(section.name, QStringLiteral("Default"), false);
        const QString full = relative ? m_tbApp + path : path;
        // A profile whose folder is missing is skipped, as is a later section whose name is
        // already listed, so the lower-numbered section wins.
        if (!QFileInfo(full).isDir() || m_list.IsInList(name))
            continue;
        const int index = m_list.AddProfile(name, path, full, relative, isDefault);
        m_list.Profile(index).Section = int(section.number);
        m_list.Profile(index).SectionName = section.name;
    }
    // The installation default is given as a path and is applied after every profile is in the
    // list.
    if (!installDefault.isEmpty())
        m_list.SetDefaultFromPath(installDefault);
    if (m_list.Count() == 0)
        return false;
    m_list.DefaultProfile();
    return true;
}

bool TThunderbirdProfiles::SelectProfile(QString &profile)
{
    if (m_list.Count() == 0)
        return false;
    // An empty profile proposes the list's default for preselection.
    QString proposed = profile.isEmpty() ? m_list.DefaultProfile() : profile;
    QString chosen;
    // With one profile no choice is offered; the user only gets a notice.
    if (m_list.Count() == 1) {
        chosen = m_list.Key(0);
        qv::Dialogs()->message(
            qv::DialogLayer::Information, kTitle,
            QString(_("Single Thunderbird profile \"%1\" found!")).arg(m_list.GetProfileName(chosen)),
            qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
    } else {
        QStringList names;
        for (int i = 0; i < m_list.Count(); ++i)
            names.append(m_list.GetProfileName(m_list.Key(i)));
        // A proposed name not in the list gives index -1, clamped to the first entry.
        const int preselected = std::max<int>(0, names.indexOf(m_list.GetProfileName(proposed)));
        bool unused = false;
        const int answer =
            qv::Dialogs()->select(_("Multiple profiles found"), _("Select Thunderbird profile:"), names,
                                  preselected, QString(), &unused);
        // A cancelled or out-of-range answer returns false and leaves profile unchanged.
        if (answer < 0 || answer >= m_list.Count())
            return false;
        chosen = m_list.Key(answer);
    }
    if (m_list.NotInList(chosen))
        return false;
    profile = chosen;
    return true;
}

bool TThunderbirdProfiles::CheckProfile(const QString &mailProfile, const QString &shownName,
                                        QString *mailDir, QString *shownPath)
{
    // The list is rebuilt on every call, so a profile removed since start-up is reported here.
    if (!DiscoverProfiles()) {
        qv::Dialogs()->message(qv::DialogLayer::Error, kTitle, _("No Thunderbird profiles found!"),
                               qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
        return false;
    }
    if (m_list.NotInList(mailProfile)) {
        qv::Dialogs()->message(qv::DialogLayer::Error, kTitle,
                               QString(_("Profile \"%1\" not found!")).arg(shownName), qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
        return false;
    }
    if (mailDir)
        *mailDir = m_list.GetFullPath(mailProfile);
    if (shownPath)
        *shownPath = m_list.GetPathName(mailProfile);
    return true;
}

bool TThunderbirdProfiles::UpdateProfileEntry(const QString &mailProfile, const QString &mailDir,
                                              QString *error)
{
    // The index refers to the list from the last discovery, and the file is reread with the
    // encoding recorded then.
    const int index = m_list.IndexOf(mailProfile);
    if (index < 0) {
        if (error)
            *error = QString(_("Profile \"%1\" not found!")).arg(mailProfile);
        return false;
    }
    ProfileIniFile ini;
    QString why;
    if (!ini.load(TbProf(), &why, &m_tbEnc)) {
        if (error)
            *error = QString(_("Cannot read \"%1\": %2")).arg(TbProf(), why);
        return false;
    }
    // Written back in the encoding and byte-order mark state it has now.

    TMailProfile &profile = m_list.Profile(index);
    const QString section = profile.SectionName;
    // Thunderbird may have rewritten the file since it was read: never write into a section
    // that now holds another profile, nor create a half one.
    if (!ini.sectionExists(section) ||
        ini.value(section, QStringLiteral("Name"), QStringLiteral("default-release"))
                .compare(m_list.Key(index), Qt::CaseInsensitive) != 0) {
        if (error)
            *error = QString(_("Profile \"%1\" not found!")).arg(mailProfile);
        return false;
    }
    const QString oldPath = ini.value(section, QStringLiteral("Path"), profile.Path);

    // With m_tbApp "/h/.thunderbird/", "/h/.thunderbird/p1/" gives the relative path "p1",
    // "/data/p1" stays absolute, and the data folder itself gives an empty relative path.
    const QString dir = withoutSlash(mailDir);
    QString path;
    if (withSlash(dir) == m_tbApp)
        path = QString();
    else if (dir.startsWith(m_tbApp))
        path = dir.mid(m_tbApp.size());
    else
        path = dir;
    const bool relative = path != dir;

    // Keys keep their meaning when absent (Name "default-release", IsRelative 1): an absent one is
    // only written when its value differs, so Thunderbird's own layout stays as it was. Default
    // stays as Thunderbird set it: the default we settled on is ours, and writing it could leave
    // two profiles flagged.
    const auto write = [&](const QString &key, const QString &value, const QString &absentMeans) {
        if (ini.valueExists(section, key) || value != absentMeans)
            ini.setValue(section, key, value);
    };
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    write(QStringLiteral("Name"), m_list.Key(index), QStringLiteral("default-release"));
    // So a section without IsRelative gets no "1" added, but gets "0" when the folder now lies
    // outside m_tbApp.
    write(QStringLiteral("IsRelative"), relative ? one : zero, one);
    write(QStringLiteral("Path"), path, QString());

    // Thunderbird opens an installation's default by its path: left on the old folder, it would
    // start with no profile at all.
    const auto followDefault = [&](ProfileIniFile &file, const QString &name) {
        // Both sides get a trailing slash first, so a default of "p1/" still matches an old path
        // of "p1".
        if (file.valueExists(name, QStringLiteral("Default")) &&
            withSlash(file.value(name, QStringLiteral("Default"))) == withSlash(oldPath))
            file.setValue(name, QStringLiteral("Default"), path);
    };
    // Every install section in profiles.ini is updated, not only the first one that
    // DiscoverProfiles read.
    for (const QString &name : ini.sections())
        if (name.startsWith(QLatin1String("install"), Qt::CaseInsensitive))
            followDefault(ini, name);

    const QString installsFile = m_tbApp + QStringLiteral("installs.ini");
    const bool haveInstalls = QFileInfo(installsFile).isFile();
    ProfileIniFile installs;
    QByteArray before;
    if (haveInstalls) {
        if (!installs.load(installsFile, &why, &m_tbEnc)) {
            if (error)
                *error = QString(_("Cannot read \"%1\": %2")).arg(installsFile, why);
            return false;
        }
        // These bytes let an installs.ini that no default pointed into be left untouched below.
        installs.toBytes(&before);
        for (const QString &name : installs.sections())
            followDefault(installs, name);
    }

    // Both files are encoded before either is replaced, so a text that cannot be written
    // leaves both as they were.
    QByteArray profileBytes;
    QByteArray installBytes;
    if (!ini.toBytes(&profileBytes, &why) || (haveInstalls && !installs.toBytes(&installBytes, &why))) {
        if (error)
            *error = QString(_("Error writing to \"%1\"")).arg(TbProf()) + QStringLiteral(": ") + why;
        return false;
    }
    // profiles.ini is saved first; installs.ini is saved only when its bytes changed.
    if (!ini.save(TbProf(), &why)) {
        if (error)
            *error = QString(_("Error writing to \"%1\"")).arg(TbProf()) + QStringLiteral(": ") + why;
        return false;
    }
    if (haveInstalls && installBytes != before && !installs.save(installsFile, &why)) {
        if (error)
            *error = QString(_("Error writing to \"%1\"")).arg(installsFile) + QStringLiteral(": ") + why;
        return false;
    }

    // The in-memory entry changes only after both files are written, so any failure leaves m_list
    // describing the old folder.
    profile.FullPath = relative ? m_tbApp + path : dir;
    profile.Path = path;
    profile.Relative = relative;
    return true;
}
