#pragma once

#include <QString>

namespace qv {

// Moving, copying and deleting files and folder trees as the desktop's file
// manager would: the running system, or a fake in tests. Results are 0 or an
// errno value; `message` (may be null) then says which file failed and why.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    // Moves `source` so that it becomes `destination` (parents are created).
    virtual int move(const QString &source, const QString &destination, QString *message) = 0;
    // Copies `source` to `destination`, keeping times and modes.
    virtual int copy(const QString &source, const QString &destination, QString *message) = 0;
    // Deletes `path`; with `toTrash` it goes to the trash or, when the trash refuses,
    // stays where it is.
    virtual int remove(const QString &path, bool toTrash, QString *message) = 0;
};

// The operations in effect (never null) and how to replace them; the caller keeps
// ownership of what it installs and restores the previous one before deleting it.
FileOperations *FileOps();
FileOperations *SetFileOps(FileOperations *operations);

} // namespace qv
