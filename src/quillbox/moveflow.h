#pragma once

#include <QString>

class TThunderbirdProfiles;
class ThunderbirdSystem;

// What moving a profile's mail data needs from the window.
struct TMoveContext {
    TThunderbirdProfiles *Profiles = nullptr;
    const ThunderbirdSystem *System = nullptr;
    QString ProfileKey; // the selected profile's key name
    QString MailDir;    // its folder
    QString UserPath;   // the documents folder (trailing "/")
    QString Caption;    // the main window's caption
};

struct TMoveResult {
    bool Moved = false;
    bool ThunderbirdRunning = false; // stopped because Thunderbird runs
    QString MailDir;                 // the new folder after a move
    QString ShownPath;               // how the profile list shows it
};

// The "Move mail data" button: asks for a new folder (absent or empty, outside the profile),
// moves the profile folder there with qv::ShellMove and points profiles.ini (and the
// installation defaults naming the old folder) to it. Every question goes through qv::Dialogs().
// A move whose registry cannot be written is moved back.
TMoveResult MoveMailData(const TMoveContext &context);

// Why `folder` cannot take the mail data of `mailDir` (same folder, inside it, not empty), or
// an empty text.
QString MoveTargetProblem(const QString &mailDir, const QString &folder);
