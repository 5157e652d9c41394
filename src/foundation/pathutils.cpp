/*
 * Does path arithmetic on plain texts: separators, extensions, parents, sub-path tests and
 * relative forms, plus file-name validity checks and shortening for display. Most functions build
 * on AddSeparator, RemoveSeparator and the private extDot. Only ExpandPath and ExistingPart
 * consult the process or the file system.
 */
#include "pathutils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qv {

QString AddSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(PathSeparator))
        return path;
    return path + PathSeparator;
}

QString RemoveSeparator(const QString &path)
{
    QString s = path;
    // Stopping at length 1 keeps the root: "/" stays "/", and "/a//" becomes "/a".
    while (s.length() > 1 && s.endsWith(PathSeparator))
        s.chop(1);
    return s;
}

namespace {

// Index of the extension's dot, or -1 when the last path component has none.
qsizetype extDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder, so "/a.b/c" has no extension. A leading
    // dot counts: ".bashrc" has the extension "bashrc".
    if (dot < 0 || dot < name.lastIndexOf(PathSeparator))
        return -1;
    return dot;
}

} // namespace

QString GetExt(const QString &name)
{
    const qsizetype dot = extDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString RemoveExt(const QString &name)
{
    const qsizetype dot = extDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString ChangeExt(const QString &name, const QString &ext)
{
    if (name.isEmpty())
        return QString();
    QString e = ext;
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    QString result = RemoveExt(name);
    // An empty ext (or just ".") removes the extension: ChangeExt("a.txt", "") gives "a".
    if (!e.isEmpty())
        result += QLatin1Char('.') + e;
    return result;
}

QString AddExt(const QString &name, const QString &ext, int mode)
{
    if (name.isEmpty() || ext.isEmpty())
        return name;
    QString e = ext;
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    // In mode 0, "a.TXT" with "txt" is returned unchanged because the comparison ignores case;
    // otherwise it falls through to appending. In any mode other than 0 and 1, "a.txt" with "bak"
    // gives "a.txt.bak", and a trailing dot is dropped first so "a." gives "a.bak".
    if (mode == 0 && GetExt(name).compare(e, Qt::CaseInsensitive) == 0)
        return name;
    if (mode == 1)
        return ChangeExt(name, e);
    QString result = name;
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result + QLatin1Char('.') + e;
}

QString CombinePath(const QString &dir, const QString &name)
{
    if (name.isEmpty())
        return dir;
    if (dir.isEmpty())
        return name;
    return AddSeparator(dir) + name;
}

QString MakeFileName(const QString &dir, const QString &name, const QString &ext)
{
    QString result = name;
    // The extension is added only when there is no dot anywhere in name, including in a folder
    // part it may contain.
    if (!ext.isEmpty() && !result.contains(QLatin1Char('.')))
        result += QLatin1Char('.') + ext;
    // An absolute name ignores dir.
    if (IsAbsolute(result) || dir.isEmpty())
        return result;
    return AddSeparator(dir) + result;
}

QString ParentDir(const QString &path)
{
    const QString s = RemoveSeparator(path);
    const qsizetype sep = s.lastIndexOf(PathSeparator);
    // "/home/u/" gives "/home". A path with no separator, or "/" itself, is returned unchanged,
    // which is how ExistingPart detects that it cannot climb further.
    if (sep > 0)
        return s.left(sep);
    if (sep == 0 && s.length() > 1)
        return QString(PathSeparator); // the parent of "/home" is the root
    return path;
}

bool IsAbsolute(const QString &path)
{
    return path.startsWith(PathSeparator) || path.startsWith(QLatin1Char(':'));
}

bool IsSubPath(const QString &base, const QString &path)
{
    // Both sides get a trailing separator, so "/home/ab" is not under "/home/a", while a path
    // equal to base does count.
    return !base.isEmpty() && AddSeparator(path).startsWith(AddSeparator(base));
}

bool SamePath(const QString &a, const QString &b)
{
    // The trailing separator is normalised, so "/a" and "/a/" are the same.
    return !a.isEmpty() && AddSeparator(a) == AddSeparator(b);
}

QString RelativeIfSub(const QString &base, const QString &path)
{
    if (SamePath(base, path))
        return QString();
    // With base "/home", the path "/home/u/x" gives "u/x".
    if (IsSubPath(base, path))
        return path.mid(AddSeparator(base).length());
    return path;
}

QString ExpandRelative(const QString &base, const QString &path)
{
    if (IsAbsolute(path))
        return path;
    return AddSeparator(base) + path;
}

QString ExpandPath(const QString &path)
{
    if (path.isEmpty() || IsAbsolute(path))
        return path;
    // cleanPath resolves "." and ".." segments after the current directory is prefixed.
    return QDir::cleanPath(AddSeparator(QDir::currentPath()) + path);
}

QString ExistingPart(const QString &path, const QString &defaultPath)
{
    // The volume-label form is absolute but is not looked up on disk, so it gets the default.
    if (path.isEmpty() || !IsAbsolute(path) || path.startsWith(QLatin1Char(':')))
        return defaultPath;
    QString p = path;
    while (!QFileInfo::exists(p)) {
        const QString parent = ParentDir(p);
        // ParentDir returned its argument, so the top was reached with nothing existing.
        if (parent == p)
            return defaultPath;
        p = parent;
    }
    // The root itself is no useful answer: it exists always.
    if (p == QString(PathSeparator))
        return defaultPath;
    return p;
}

namespace {

bool isInvalidChar(QChar c)
{
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    // Codes below 32 are the control characters.
    return c.unicode() < 32 || invalid.contains(c);
}

} // namespace

bool IsValidFileName(const QString &name)
{
    for (const QChar c : name)
        if (isInvalidChar(c))
            return false;
    return true;
}

QString ReplaceInvalidChars(const QString &name, QChar ch)
{
    QString result = name;
    for (QChar &c : result)
        if (isInvalidChar(c))
            c = ch;
    return result;
}

bool IsValidDirName(const QString &name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && IsValidFileName(name);
}

QString ShortenPath(const QString &path, int maxLen)
{
    if (maxLen <= 3 || path.length() <= maxLen)
        return path;
    static const QString marker = QStringLiteral("...");
    const QStringList parts = path.split(PathSeparator);
    // Keep the first component (the root's empty part or the first folder) and the
    // file name; drop folders from the innermost outwards until the text fits.
    const qsizetype last = parts.size() - 1;
    // Tries to drop as few folders as possible: for "/home/u/docs/file.txt" and maxLen 20, the
    // first candidate is "/home/u/.../file.txt" (20 characters). A path without any separator
    // skips the loop.
    for (qsizetype first = last - 1; first >= 1; --first) {
        QStringList kept = parts.mid(0, first);
        kept << marker << parts.at(last);
        const QString candidate = kept.join(PathSeparator);
        if (candidate.length() <= maxLen)
            return candidate;
    }
    // The fallback keeps the last maxLen-3 characters, so the result is exactly maxLen long.
    return marker + path.right(maxLen - 3);
}

} // namespace qv
