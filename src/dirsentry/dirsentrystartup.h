#pragma once

#include <QString>
#include <QStringList>

// What the program learns at start: its names and version texts, its folders and
// the command-line options /hide, /dark and /force.
struct DirsentryStartup {
    QString progVersName; // "Dirsentry (Vers. 1.0.0)"
    QString version;      // version cut to three parts
    QString caption;      // main window caption
    QString settingsFolder;
    QString iniName;      // settings folder + "Dirsentry.ini"
    QString suiteIni;     // settings folder + "Quorvane.ini"
    QString userPath;     // documents folder
    QString qvPath;       // the suite's main program, empty when not found
    QString language;     // user-interface language code
    bool hide = false;
    bool dark = false;
    bool force = false;

    // Matches the options in the order hide, dark, force; abbreviations are allowed.
    void ParseOptions(const QStringList &arguments);
    // Fills names, folders and options for this process (arguments after the program name).
    static DirsentryStartup ForProcess(const QStringList &arguments);
};
