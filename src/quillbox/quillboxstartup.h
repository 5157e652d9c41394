#pragma once

#include "quillboxoptions.h"
#include "quillboxsettings.h"
#include "thunderbirdprofiles.h"

#include <QString>
#include <QStringList>

// What Quillbox learns at start, before any window: the command line, its folders and files,
// the engine, Thunderbird's profiles and the settings of the last session.
struct QuillboxStartup {
    QuillboxOptions Options;
    QuillboxPaths Paths;
    QString QvPath;   // the backup engine, empty when not found
    QString Language; // user-interface language code
    QuillboxSettings Settings;
    TThunderbirdProfiles Profiles;
    bool ProfFound = false;
    // The profile to back up (key name): the command line's, else with /force the default
    // profile, else the last session's when it is still in the list; may be empty.
    QString MailProfile;
    QString DestDir; // backup directory as entered
    QString RealDir; // DestDir with a volume-name form resolved

    // Everything for this process: `arguments` after the program name. The settings folder
    // and language must have been set up (qv::InitProgramPaths) before.
    static QuillboxStartup ForProcess(const QStringList &arguments);
    // The same with the places, the engine's folder and Thunderbird's data folder given.
    static QuillboxStartup Create(const QStringList &arguments, const QuillboxPlaces &places,
                                  const QString &programFolder, const QString &tbApp);
};
