#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One Thunderbird profile as profiles.ini lists it.
struct TMailProfile {
    QString ProfileName; // name shown to the user
    QString Path;        // as written in profiles.ini
    QString FullPath;    // folder on disk
    bool Relative = true;
    bool Default = false;
    int Section = -1;    // n of the Profile<n> section it came from
    QString SectionName; // that section's name as written
};

// The usable profiles in list order, under their key names (profiles.ini's Name, compared
// without regard to case), and the key name of the default one.
class TProfileList {
public:
    QString DefProfile;

    int Count() const { return m_keys.size(); }
    QString Key(int index) const { return m_keys.at(index); }
    const TMailProfile &Profile(int index) const { return m_profiles.at(index); }
    TMailProfile &Profile(int index) { return m_profiles[index]; }
    // Index of a key name (letter case ignored), -1 when absent.
    int IndexOf(const QString &AProfile) const;

    int AddProfile(const QString &AProfile, const QString &APath, const QString &AFull, bool ARelative,
                   bool ADefault);
    bool IsInList(const QString &AProfile) const { return IndexOf(AProfile) >= 0; }
    bool NotInList(const QString &AProfile) const { return IndexOf(AProfile) < 0; }
    // "Default user" for the default profile, else the key name itself.
    QString DisplayName(const QString &AProfile) const;
    QString GetProfileName(const QString &AProfile) const;
    // Path, with "<Thunderbird>/" in front when it is relative.
    QString GetPathName(const QString &AProfile) const;
    QString GetFullPath(const QString &AProfile) const;
    void SetDefault(const QString &AProfile);
    // File names are case-sensitive here: the paths must match exactly.
    void SetDefaultFromPath(const QString &APath);
    QString DefaultProfile();
    void Clear();

private:
    QStringList m_keys;
    QList<TMailProfile> m_profiles;
};
