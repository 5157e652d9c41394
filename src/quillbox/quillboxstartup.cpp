/*
 * Builds the start-up state in dependency order. It finds the profiles and the engine program,
 * parses the command line and resolves the paths. An older settings file is taken over before the
 * settings are read, and the backup folder and profile are chosen last.
 */
#include "quillboxstartup.h"

#include "foundation/environment.h"
#include "foundation/findengineprogram.h"
#include "foundation/system/drives.h"

QuillboxStartup QuillboxStartup::ForProcess(const QStringList &arguments)
{
    return Create(arguments, QuillboxPlaces::ForProcess(), qv::ProgramFolder(), ThunderbirdDataFolder());
}

QuillboxStartup QuillboxStartup::Create(const QStringList &arguments, const QuillboxPlaces &places,
                                        const QString &programFolder, const QString &tbApp)
{
    QuillboxStartup s;
    s.Profiles = TThunderbirdProfiles(tbApp);
    s.Language = qv::LanguageCode();
    s.QvPath = FindEngineProgram(programFolder);
    s.ProfFound = s.Profiles.DiscoverProfiles();
    s.Options.Parse(arguments);
    s.Paths = ResolveQuillboxPaths(s.Options, places);
    TakeOverQuillboxSettings(s.Paths);
    s.Settings = QuillboxSettings::Read(s.Paths.IniName);

    s.DestDir = s.Settings.BackupDirectory;
    s.RealDir = s.DestDir;
    QString label;
    // A medium that is not there stays in its volume-name form; the run then reports that
    // the folder cannot be made.
    if (qv::ResolveVolumePath(s.RealDir, label, true) == 2)
        s.RealDir = s.DestDir;

    s.MailProfile = s.Options.MailProfile;
    if (s.MailProfile.isEmpty()) {
        // An automatic run without a named profile takes DefProfile, which may be empty and then
        // ends the run with exit code 3; the window takes the last selection only while it is
        // still listed.
        if (s.Options.Force)
            s.MailProfile = s.Profiles.Profiles().DefProfile;
        else if (s.Profiles.Profiles().IsInList(s.Settings.MailProfile))
            s.MailProfile = s.Settings.MailProfile;
    }
    return s;
}
