#pragma once

#include "profileinifile.h"
#include "profilelist.h"

#include <QString>

// Thunderbird's data folder (with a trailing "/"): the first of the native, Flatpak and Snap
// folders that holds a profiles.ini, else the first that exists, else the native one.
QString ThunderbirdDataFolder(const QString &home = QString());

// Thunderbird's profile registry as Quillbox sees it: discovery, choice of a profile, the check
// before a restore, and writing a profile's new folder back after its mail data moved.
class TThunderbirdProfiles {
public:
    explicit TThunderbirdProfiles(const QString &tbApp = ThunderbirdDataFolder());

    QString TbApp() const { return m_tbApp; }
    QString TbProf() const { return m_tbApp + QStringLiteral("profiles.ini"); }
    // Encoding and byte-order mark profiles.ini was read with.
    ProfileIniFile::Encoding TbEnc() const { return m_tbEnc; }
    bool TbBom() const { return m_tbBom; }
    TProfileList &Profiles() { return m_list; }
    const TProfileList &Profiles() const { return m_list; }

    // Reads the registry; true when at least one usable profile was found (the default is settled).
    bool DiscoverProfiles();
    // Lets the user pick a profile (proposed: `profile`, or the default when empty) through the
    // dialog layer; on true `profile` holds the chosen key name.
    bool SelectProfile(QString &profile);
    // Discovers again and tells the user when `mailProfile` is gone (`shownName` in the message);
    // on true *mailDir and *shownPath are the profile's folder and its shown path.
    bool CheckProfile(const QString &mailProfile, const QString &shownName, QString *mailDir,
                      QString *shownPath);
    // Records that the mail data of `mailProfile` now lives in `mailDir`: its Profile section,
    // and every installation default that named the old folder, in profiles.ini and installs.ini.
    // false with *error when a file cannot be read or written; nothing is written then.
    bool UpdateProfileEntry(const QString &mailProfile, const QString &mailDir, QString *error = nullptr);

private:
    QString m_tbApp;
    ProfileIniFile::Encoding m_tbEnc = ProfileIniFile::enUtf8;
    bool m_tbBom = false;
    TProfileList m_list;
};
