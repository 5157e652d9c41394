/*
 * Keeps the profiles as two parallel lists, key names and TMailProfile records, that share one
 * index, plus DefProfile, the remembered default key. AddProfile appends to both lists at once,
 * and every lookup goes through IndexOf, which ignores letter case. A missing key gives an empty
 * result, or for GetProfileName the name as given. DefaultProfile picks a default by a fixed order
 * of rules and records it through SetDefault, which rewrites the ProfileName and Default flag of
 * every entry.
 */
#include "profilelist.h"

#include "foundation/translate.h"

namespace {

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

int TProfileList::IndexOf(const QString &AProfile) const
{
    // Linear scan; with keys that differ only in letter case, the first one listed wins.
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_keys.at(i).compare(AProfile, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TProfileList::DisplayName(const QString &AProfile) const
{
    if (AProfile.compare(DefProfile, Qt::CaseInsensitive) == 0)
        return _("Default user");
    return AProfile;
}

int TProfileList::AddProfile(const QString &AProfile, const QString &APath, const QString &AFull,
                             bool ARelative, bool ADefault)
{
    TMailProfile profile;
    profile.ProfileName = DisplayName(AProfile);
    profile.Path = APath;
    profile.FullPath = AFull;
    profile.Relative = ARelative;
    profile.Default = ADefault;
    m_keys.append(AProfile);
    m_profiles.append(profile);
    // Only the first profile added with ADefault while nothing is remembered becomes DefProfile;
    // later flagged ones keep Default true but do not replace it.
    if (DefProfile.isEmpty() && ADefault)
        DefProfile = AProfile;
    return m_keys.size() - 1;
}

QString TProfileList::GetProfileName(const QString &AProfile) const
{
    const int i = IndexOf(AProfile);
    // A listed key yields its stored ProfileName, passed through DisplayName once more.
    return i < 0 ? AProfile : DisplayName(m_profiles.at(i).ProfileName);
}

QString TProfileList::GetPathName(const QString &AProfile) const
{
    const int i = IndexOf(AProfile);
    if (i < 0)
        return QString();
    const TMailProfile &p = m_profiles.at(i);
    return p.Relative ? QStringLiteral("<Thunderbird>/") + p.Path : p.Path;
}

QString TProfileList::GetFullPath(const QString &AProfile) const
{
    const int i = IndexOf(AProfile);
    return i < 0 ? QString() : m_profiles.at(i).FullPath;
}

void TProfileList::SetDefault(const QString &AProfile)
{
    const int chosen = IndexOf(AProfile);
    if (chosen >= 0) {
        // Every entry first gets its key back as its name and loses the Default flag, so at most
        // one entry is marked afterwards.
        for (int i = 0; i < m_keys.size(); ++i) {
            m_profiles[i].ProfileName = m_keys.at(i);
            m_profiles[i].Default = false;
        }
        m_profiles[chosen].ProfileName = DisplayName(AProfile);
        m_profiles[chosen].Default = true;
    }
    // Assigned even when no entry matches: the name is remembered, but then no entry is marked
    // Default.
    DefProfile = AProfile;
}

void TProfileList::SetDefaultFromPath(const QString &APath)
{
    // Both sides get a trailing slash, so "a/b" and "a/b/" compare equal; the comparison stays
    // case-sensitive.
    const QString wanted = withSlash(APath);
    for (int i = 0; i < m_keys.size(); ++i)
        if (withSlash(m_profiles.at(i).Path) == wanted) {
            SetDefault(m_keys.at(i));
            return;
        }
}

QString TProfileList::DefaultProfile()
{
    QString result;
    if (m_keys.isEmpty())
        return result;
    // A remembered default that is no longer listed would hand callers a profile that does not exist.
    const int def = DefProfile.isEmpty() ? -1 : IndexOf(DefProfile);
    // Order of choice: the only profile, the remembered default, a key named default-release, then
    // one named default, then a folder ending in .default-release, else the first.
    if (m_keys.size() == 1)
        result = m_keys.first();
    else if (def >= 0)
        result = m_keys.at(def);
    else if (IsInList(QStringLiteral("default-release")))
        result = m_keys.at(IndexOf(QStringLiteral("default-release")));
    else if (IsInList(QStringLiteral("default")))
        result = m_keys.at(IndexOf(QStringLiteral("default")));
    else {
        result = m_keys.first();
        for (int i = 0; i < m_keys.size(); ++i) {
            QString full = m_profiles.at(i).FullPath;
            // Trailing slashes are stripped but a lone "/" is kept, so
            // "/home/u/.thunderbird/ab12.default-release/" ends in ".default-release" and matches.
            while (full.size() > 1 && full.endsWith(QLatin1Char('/')))
                full.chop(1);
            if (full.endsWith(QLatin1String(".default-release"), Qt::CaseInsensitive)) {
                result = m_keys.at(i);
                break;
            }
        }
    }
    SetDefault(result);
    return result;
}

void TProfileList::Clear()
{
    m_keys.clear();
    m_profiles.clear();
    DefProfile.clear();
}
