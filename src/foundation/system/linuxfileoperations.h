#pragma once

#include "fileoperations.h"

#include <QStringList>

namespace qv {

// File operations on Linux: rename(2) where it can, else a copy that keeps
// times, modes, symbolic links (and owners, for root) followed by removal of the
// source. Every operation stops at the first error; a failed copy removes what
// it created. The trash is the freedesktop one (QFile::moveToTrash).
class LinuxFileOperations : public FileOperations {
public:
    int move(const QString &source, const QString &destination, QString *message) override;
    int copy(const QString &source, const QString &destination, QString *message) override;
    int remove(const QString &path, bool toTrash, QString *message) override;

private:
    int copyTree(const QString &source, const QString &destination, QStringList *created, QString *message);
    int copyFile(const QString &source, const QString &destination, QString *message);
    int removeTree(const QString &path, QString *message);
    int copyOrUndo(const QString &source, const QString &destination, QString *message);
};

} // namespace qv
