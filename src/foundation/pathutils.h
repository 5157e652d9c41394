#pragma once

#include <QChar>
#include <QString>

// Path arithmetic on texts, with "/" as the separator. Paths are compared with
// their letter case, as the file system does: two names that differ in case
// are two different files here.
namespace qv {

inline constexpr QChar PathSeparator = QLatin1Char('/');

QString AddSeparator(const QString &path);    // trailing "/" (empty stays empty)
QString RemoveSeparator(const QString &path); // without trailing "/" ("/" stays "/")
QString GetExt(const QString &name);          // extension without the dot
QString RemoveExt(const QString &name);
QString ChangeExt(const QString &name, const QString &ext);
// mode 0: keep a name that already has `ext`; 1: change the extension; else append.
QString AddExt(const QString &name, const QString &ext, int mode);
QString CombinePath(const QString &dir, const QString &name);
QString MakeFileName(const QString &dir, const QString &name, const QString &ext);
QString ParentDir(const QString &path);
// Begins with "/" or is in volume-label form (":Label:/rest").
bool IsAbsolute(const QString &path);
bool IsSubPath(const QString &base, const QString &path);
bool SamePath(const QString &a, const QString &b);
QString RelativeIfSub(const QString &base, const QString &path);
QString ExpandRelative(const QString &base, const QString &path);
QString ExpandPath(const QString &path);
// The path itself when it exists, else its nearest existing parent below the root;
// `defaultPath` when there is none or `path` is empty or relative.
QString ExistingPart(const QString &path, const QString &defaultPath);

// Names that are safe on every file system the suite writes to (also FAT and NTFS
// volumes): no control characters and none of " * / : < > ? \ |.
bool IsValidFileName(const QString &name);
QString ReplaceInvalidChars(const QString &name, QChar ch);
bool IsValidDirName(const QString &name);

// Cuts folders before the file name ("/home/.../file.txt") to fit `maxLen` characters.
QString ShortenPath(const QString &path, int maxLen);

} // namespace qv
