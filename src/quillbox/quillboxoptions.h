#pragma once

#include <QString>
#include <QStringList>

// Quillbox's command line and the folders and files that follow from it.

// Action after the automatic run (dmIdleOff and dmHybrid are never set here).
enum TDownMode { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart, dmIdleOff, dmHybrid };
enum TSuspendMode { smNone, smStandby, smHibernate };

struct QuillboxOptions {
    bool Force = false;                // /force: one backup without the window, then end
    QString IniArg;                    // /ini: as given (see ResolveQuillboxPaths)
    QString JobDirArg;                 // /taskdir: as given
    QString BuDir;                     // /backupdir:
    int LogMode = -1;                  // /logmode: (not a number: 0); -1 when not given
    QString LogDirArg;                 // /logdir: as given
    bool UseDarkMode = false;          // /dark
    QString ExcludedDirs;              // /exclude: comma-separated folder masks
    TDownMode LogOffMode = dmNone;     // /end:
    TSuspendMode SuspendMode = smNone; // /suspend:
    int WaitDelay = 5;                 // /wait: (not a number: 5)
    int StatusPrompt = 1;              // /prompt: 0 wait, 1 close automatically, 2 quiet, 3 error, 4 silent
    QString MailProfile;               // the first argument that is no option; later ones are ignored

    // Options are tried in the order force, ini, taskdir, backupdir, logmode, logdir, dark,
    // exclude, end, suspend, wait, prompt; the first match wins, abbreviations are allowed.
    // Options this program does not know (/lang:, /portable) are left to the start-up.
    void Parse(const QStringList &arguments);
};

// Mode words of /end: and /suspend:, tried in this order (abbreviations allowed, so "s" is
// shutdown and "l" lockdown); other words give dmNone / smNone.
TDownMode DownModeFromText(const QString &value);
TSuspendMode SuspendModeFromText(const QString &value);
int StatusPromptFromText(const QString &value);

// What the system tells Quillbox about where it runs.
struct QuillboxPlaces {
    QString AppPath;       // the suite folder ~/.config/Quorvane6/; empty when unknown
    QString SuiteFolder;   // the suite's settings folder (may be moved by the user's registry)
    QString ProgramFolder; // with trailing "/"
    bool ProgramOnUsb = false;
    QString UserPath;   // documents folder with trailing "/"
    QString CurrentDir; // relative names are made absolute against it

    static QuillboxPlaces ForProcess();
};

struct QuillboxPaths {
    QString SettingsFolder; // with trailing "/"
    QString IniName;        // Quillbox's settings file
    bool IniGiven = false;  // named with /ini: (else taken over from older places on first start)
    QString SuiteIni;       // the engine's settings: settings folder + "Quorvane.ini"
    QString JobDir;         // task folder, with trailing "/"
    QString EngineLogDir;   // [Config] ProtDir of the engine's settings, or empty
    QString LogDir;         // /logdir: with placeholders expanded and trailing "/", or empty
};

// Settings folder: beside the program when the program lies on a USB drive (a portable
// installation keeps everything on the stick) or no suite folder is known, else the suite's
// settings folder; created here, the suite folder when that fails.
// Settings file (/ini:, placeholders expanded): not given → settings folder + "Quillbox.ini";
// absolute and ending in "/" or without extension → that folder + "Quillbox.ini", other
// absolute names unchanged; a bare name → in the settings folder, ".ini" added when it has no
// dot; a relative path → ".ini" added unless it ends so, made absolute against CurrentDir.
// Task folder: /taskdir: (placeholders expanded, absolute against CurrentDir) when it exists,
// else the engine's [Config] JobDir when that exists, else UserPath + "Quorvane/".
QuillboxPaths ResolveQuillboxPaths(const QuillboxOptions &options, const QuillboxPlaces &places);

// The settings file of the program ("Quillbox.ini").
QString QuillboxIniFileName();

// On a first start without /ini:, takes the settings file over from the suite folder, else
// from the previous version's folder; nothing happens when it exists or /ini: named one.
void TakeOverQuillboxSettings(const QuillboxPaths &paths);
