#pragma once

#include <QString>

// How a backup worker copies one file: the copy engine in the program, a fake in tests.
// Copy() runs in the worker's thread and may be called from several workers at once.
class FileCopier {
public:
    virtual ~FileCopier() = default;

    // Copies `source` to `dest` with the copy engine's option bits; returns the composed
    // error code (0 = success) and the system message in `sysMsg`.
    virtual int Copy(const QString &source, const QString &dest, quint16 options, QString *sysMsg) = 0;
    // Text of a composed error code without file name and info text.
    virtual QString ErrorText(int code) const = 0;
};
