#pragma once

#include <QString>

// The start-on-logon entry "Dirsentry" in the user's autostart folder, which starts
// the program with /hide /force.
class StartOnLogon {
public:
    static QString EntryFile();
    static bool Exists();
    // Writes the entry for this program; 0 or an errno value.
    static int Write(const QString &description);
    static bool Remove();
};
