#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The watched directories: watch descriptor <-> path relative to the watched
// directory ("" is the directory itself, "a/b" a subdirectory).
class WatchTree {
public:
    void Insert(int wd, const QByteArray &path);
    bool Find(int wd, QByteArray *path) const;
    bool ContainsPath(const QByteArray &path) const { return m_wds.contains(path); }
    void RemoveWd(int wd);
    // Forgets path and everything below it; returns their descriptors.
    QList<int> RemoveSubtree(const QByteArray &path);
    // A directory was renamed: every path at or below from moves below to.
    void RenameSubtree(const QByteArray &from, const QByteArray &to);
    QList<int> Descriptors() const { return m_paths.keys(); }
    qsizetype Size() const { return m_paths.size(); }

private:
    static bool IsAtOrBelow(const QByteArray &path, const QByteArray &top);

    QHash<int, QByteArray> m_paths;
    QHash<QByteArray, int> m_wds;
};
