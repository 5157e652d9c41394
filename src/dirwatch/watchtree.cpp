/*
 * Keeps two hashes, descriptor to path and path to descriptor. Every method updates both, so each
 * path maps to one descriptor and back.
 */
#include "watchtree.h"

void WatchTree::Insert(int wd, const QByteArray &path)
{
    // The kernel hands out the same descriptor again for a directory it already
    // watches, possibly under a path we no longer know.
    auto old = m_paths.constFind(wd);
    // Dropping both stale pairs first keeps the hashes one-to-one when either the descriptor or
    // the path was already present.
    if (old != m_paths.constEnd())
        m_wds.remove(*old);
    auto oldWd = m_wds.constFind(path);
    if (oldWd != m_wds.constEnd())
        m_paths.remove(*oldWd);
    m_paths.insert(wd, path);
    m_wds.insert(path, wd);
}

bool WatchTree::Find(int wd, QByteArray *path) const
{
    auto it = m_paths.constFind(wd);
    if (it == m_paths.constEnd())
        return false;
    *path = *it;
    return true;
}

void WatchTree::RemoveWd(int wd)
{
    auto it = m_paths.find(wd);
    if (it == m_paths.end())
        return;
    m_wds.remove(*it);
    m_paths.erase(it);
}

bool WatchTree::IsAtOrBelow(const QByteArray &path, const QByteArray &top)
{
    if (top.isEmpty())
        return true;
    // The '/' check keeps siblings with a common prefix apart: "a/b" is below "a", but "ab" is
    // not. An empty top is the watched directory and covers every path.
    return path.startsWith(top) && (path.size() == top.size() || path.at(top.size()) == '/');
}

QList<int> WatchTree::RemoveSubtree(const QByteArray &path)
{
    QList<int> removed;
    for (auto it = m_paths.begin(); it != m_paths.end();) {
        if (IsAtOrBelow(*it, path)) {
            removed.append(it.key());
            m_wds.remove(*it);
            it = m_paths.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

void WatchTree::RenameSubtree(const QByteArray &from, const QByteArray &to)
{
    QList<QPair<int, QByteArray>> moved;
    for (auto it = m_paths.begin(); it != m_paths.end(); ++it) {
        if (IsAtOrBelow(*it, from))
            moved.append({it.key(), *it});
    }
    // All old paths leave m_wds before any new one enters, so a renamed path equal to another
    // moved entry's old path is not erased afterwards.
    for (const auto &[wd, path] : moved)
        m_wds.remove(path);
    for (const auto &[wd, path] : moved) {
        const QByteArray renamed = to + path.mid(from.size());
        m_paths[wd] = renamed;
        m_wds.insert(renamed, wd);
    }
}
