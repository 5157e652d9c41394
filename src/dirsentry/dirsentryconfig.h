#pragma once

#include <QString>

// The [Config] values of Dirsentry.ini.
struct DirsentryConfig {
    int top = -1; // -1: the designed position
    int left = -1;
    int height = 0; // 0: the designed client size
    int width = 0;
    QString jobDir;
    int interval = 1800; // seconds; below 1: periodic backups off
    bool sysTray = false; // "Keep running in background"
    bool writeLog = false;
    bool catchUp = true; // look for changes made while not monitoring when monitoring starts
};
