#pragma once

// The version record of the running executable: what a version resource holds
// on other systems. Each executable defines it from constants CMake generates.
struct QvVersionRecord {
    const char *version;      // four dotted numbers, the last one the build number
    const char *internalName; // the program's proper name, e.g. "Dirsentry"
};

extern const QvVersionRecord qvVersionRecord;
