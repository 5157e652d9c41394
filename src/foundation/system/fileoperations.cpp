/*
 * Keeps the installed FileOperations in a global pointer. While nothing is installed, it falls
 * back to one static LinuxFileOperations, created on first use.
 */
#include "fileoperations.h"

#include "linuxfileoperations.h"

namespace qv {
namespace {

FileOperations *g_operations = nullptr;

FileOperations *systemOperations()
{
    static LinuxFileOperations operations;
    return &operations;
}

} // namespace

FileOperations *FileOps()
{
    return g_operations ? g_operations : systemOperations();
}

FileOperations *SetFileOps(FileOperations *operations)
{
    FileOperations *previous = FileOps();
    g_operations = operations;
    return previous;
}

} // namespace qv
