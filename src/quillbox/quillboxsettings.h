#pragma once

#include <QString>

// Quillbox.ini, section [Config]: what the window shows at start and writes back on close.
struct QuillboxSettings {
    // The window's place before it was ever moved.
    static constexpr int kDesignTop = 100;
    static constexpr int kDesignLeft = 100;

    int Top = kDesignTop;
    int Left = kDesignLeft;
    QString BackupDirectory; // as entered: placeholders and volume-name forms kept
    QString MailProfile;     // the last selected profile (key name)
    bool BackupCalendar = true;
    int WaitTime = 5;     // seconds the engine's status window stays open (1 to 99)
    int StatusWindow = 1; // status window mode, the numbers of /prompt:
    QString ExcludedFiles = DefaultExcludedFiles();
    QString ExcludedTypes = DefaultExcludedTypes();

    static QString DefaultExcludedFiles();
    static QString DefaultExcludedTypes();

    // Reads [Config] of `iniName`; an absent file or key gives the defaults above.
    static QuillboxSettings Read(const QString &iniName);
    // Writes [Unicode] Program and Version, then the [Config] keys in their fixed order, into
    // `iniName` without clearing what else it holds. False with "Error writing to "%s""
    // in `error` when it cannot be written.
    bool Write(const QString &iniName, QString *error) const;
};
