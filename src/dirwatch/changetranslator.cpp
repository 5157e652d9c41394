/*
 * Feed decodes raw inotify records and passes each one to Handle. Handle maps the record's
 * descriptor to a root-relative path through m_tree and appends Out entries to m_out, keeping
 * m_last, m_moves, m_scanned and m_dirty current. Modify records wait in m_dirty until a close or
 * until FlushDue finds their burst settled; MsUntilDue tells the caller when that will be.
 * TakeBatch settles unpaired moves, runs a pending resync, turns m_out into WatchChanges and
 * clears the per-batch state. SetRootWatch must come before WatchExistingTree and Feed.
 */
#include "changetranslator.h"
#include "dirlister.h"
#include "foundation/translate.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace {

// A write burst has settled when no write came for this long, or has lasted this long.
constexpr qint64 QuietMs = 300;
// Example: with writes every 200 ms the quiet gap never reaches 300 ms, so the burst is reported
// 3000 ms after its first write.
constexpr qint64 MaxBurstMs = 3000;
// Names reported by a scan of a new directory are matched against late create records this long.
constexpr qint64 ScanMemoryMs = 5000;

// Paths are relative to the root, and an empty dir means the root itself, so a name directly under
// the root stays "a" instead of becoming "/a".
QByteArray Join(const QByteArray &dir, const QByteArray &name)
{
    return dir.isEmpty() ? name : dir + '/' + name;
}

} // namespace

ChangeTranslator::ChangeTranslator(WatchSource *source, const Settings &settings,
                                   const std::atomic<bool> *abort)
    : m_source(source), m_s(settings), m_abort(abort)
{
}

// CloseWrite and Modify are only needed when content changes matter. Attrib covers the metadata
// options, and also write and creation times.
uint32_t ChangeTranslator::MaskFor(TWatchOptions options)
{
    // Names are always watched: the tree of watches follows them.
    uint32_t mask = ino::Create | ino::Delete | ino::MovedFrom | ino::MovedTo | ino::DeleteSelf |
                    ino::MoveSelf | ino::OnlyDir | ino::DontFollow | ino::ExclUnlink;
    if (options.Contains(woLastWrite) || options.Contains(woSize))
        mask |= ino::CloseWrite | ino::Modify;
    if (options.Contains(woAttributes) || options.Contains(woSecurity) || options.Contains(woLastAccess) ||
        options.Contains(woLastWrite) || options.Contains(woCreation))
        mask |= ino::Attrib;
    return mask;
}

// The root is stored under the empty path, which FullPath and Join treat as the root. Because it
// is already in the tree, WatchNewTree lists the root without adding a second watch.
void ChangeTranslator::SetRootWatch(int wd)
{
    m_rootWd = wd;
    m_tree.Insert(wd, QByteArray());
}

QByteArray ChangeTranslator::FullPath(const QByteArray &path) const
{
    return path.isEmpty() ? m_s.root : m_s.root + '/' + path;
}

QString ChangeTranslator::DisplayPath(const QByteArray &path) const
{
    return QFile::decodeName(FullPath(path));
}

void ChangeTranslator::WatchExistingTree()
{
    if (m_s.subTree)
        WatchNewTree(QByteArray(), false, 0);
}

// An ENOSPC error is reported once until m_limitReported is cleared by TakeBatch or Resync. A
// large tree therefore gives one message, not one per directory.
bool ChangeTranslator::AddDirWatch(const QByteArray &path)
{
    int err = 0;
    const int wd = m_source->AddWatch(FullPath(path), m_s.mask, &err);
    if (wd >= 0) {
        m_tree.Insert(wd, path);
        return true;
    }
    if (err == ENOSPC) {
        if (!m_limitReported)
            AddError(err,
                     _("The system's limit of directory watches (fs.inotify.max_user_watches) is reached: "
                       "changes below \"%1\" are not reported. Raise the limit, for example with "
                       "\"sysctl fs.inotify.max_user_watches=524288\".")
                         .arg(DisplayPath(path)));
        m_limitReported = true;
    } else if (err != ENOENT && err != ENOTDIR) {
        // ENOENT/ENOTDIR: gone again before we got to it; its removal is reported anyway.
        AddError(err, _("Changes in the directory \"%1\" cannot be watched: %2")
                          .arg(DisplayPath(path), QString::fromLocal8Bit(std::strerror(err))));
    }
    return false;
}

// The walk is depth-first on an explicit stack and stops early once abort is set. A directory
// whose watch cannot be added is not listed, so nothing below it is watched or reported.
void ChangeTranslator::WatchNewTree(const QByteArray &top, bool report, qint64 nowMs)
{
    // Watch first, then list: whatever appears in between is seen by both and the
    // scan memory drops the second report.
    QList<QByteArray> stack{top};
    QList<DirListEntry> entries;
    while (!stack.isEmpty() && !m_abort->load(std::memory_order_relaxed)) {
        const QByteArray dir = stack.takeLast();
        // The empty path (the root) is only watched here when the tree lacks it; every other
        // directory reached by the walk gets a new watch.
        if (!dir.isEmpty() || !m_tree.ContainsPath(dir)) {
            if (!AddDirWatch(dir))
                continue;
        }
        entries.clear();
        ListDirectory(FullPath(dir), &entries);
        for (const DirListEntry &e : entries) {
            const QByteArray child = Join(dir, e.name);
            // Only for directories that appear while the watcher runs: each entry is reported as
            // added and stamped in m_scanned, so its own create record arriving later is dropped.
            if (report) {
                Append(waAdded, child, e.isDir ? m_s.reportDirs : m_s.reportFiles);
                m_scanned.insert(child, nowMs);
            }
            if (e.isDir)
                stack.append(child);
        }
    }
}

// Records are handled in the order the kernel wrote them; nowMs stamps write bursts and scan
// memory.
void ChangeTranslator::Feed(const char *data, qsizetype size, qint64 nowMs)
{
    QList<ino::Record> records;
    ino::DecodeRecords(data, size, &records);
    for (const ino::Record &r : records)
        Handle(r, nowMs);
}

void ChangeTranslator::Handle(const ino::Record &r, qint64 nowMs)
{
    // The queue overflowed, so records are missing. The tree is rebuilt in TakeBatch, and only
    // when subdirectories are watched, because a single watch has no tree to repair.
    if (r.mask & ino::QOverflow) {
        AddError(DirWatchOverflowError, _("Too many changes at once: some changes were not reported"));
        m_resync = m_s.subTree;
        return;
    }
    QByteArray dir;
    // A descriptor not in the tree belongs to a watch already removed by RemoveSubtree or Resync.
    if (!m_tree.Find(r.wd, &dir))
        return; // a watch we already dropped
    // The kernel has dropped this watch. Only losing the root counts as an error; subdirectory
    // losses are reported through their parent.
    if (r.mask & ino::Ignored) {
        m_tree.RemoveWd(r.wd);
        if (r.wd == m_rootWd)
            RootLost(ENOENT, _("The watched directory \"%1\" is no longer available").arg(DisplayPath(dir)));
        return;
    }
    if (r.name.isEmpty()) {
        // Events of a directory itself; those of subdirectories are seen in their parent.
        if (r.wd != m_rootWd)
            return;
        if (r.mask & ino::Unmount)
            RootLost(
                ENODEV,
                _("The file system of the watched directory \"%1\" was unmounted").arg(DisplayPath(dir)));
        else if (r.mask & ino::DeleteSelf)
            RootLost(ENOENT, _("The watched directory \"%1\" was deleted").arg(DisplayPath(dir)));
        else if (r.mask & ino::MoveSelf)
            RootLost(ENOENT, _("The watched directory \"%1\" was moved or renamed").arg(DisplayPath(dir)));
        return;
    }
    const QByteArray path = Join(dir, r.name);
    const bool isDir = r.mask & ino::IsDir;
    const bool visible = isDir ? m_s.reportDirs : m_s.reportFiles;
    if (r.mask & ino::Create) {
        // Example: "mkdir a; touch a/b". The scan of the new "a" reports "a/b" and remembers it,
        // so the later create record for "a/b" from the watch on "a" is dropped.
        if (m_scanned.remove(path))
            return; // already reported by the scan of its new parent
        Append(waAdded, path, visible);
        if (isDir && m_s.subTree)
            WatchNewTree(path, true, nowMs);
    } else if (r.mask & ino::Delete) {
        // Pending writes of the removed path, or of anything below a removed directory, are
        // discarded so FlushDue cannot report them later.
        Forget(path, isDir);
        if (isDir)
            m_tree.RemoveSubtree(path); // the kernel drops those watches itself
        Append(waRemoved, path, visible);
    } else if (r.mask & ino::MovedFrom) {
        Forget(path, isDir);
        m_moves.insert(r.cookie, Move{m_out.size(), path, isDir, visible});
        // Placed now to keep the order; becomes a removal if no partner comes.
        m_out.append(Out{waRenamedOld, path, QString(), 0});
        if (visible)
            m_last.insert(path, m_out.size() - 1);
    } else if (r.mask & ino::MovedTo) {
        Forget(path, isDir);
        auto it = m_moves.find(r.cookie);
        if (it != m_moves.end()) {
            const Move mv = *it;
            m_moves.erase(it);
            // Example: with reportFiles off, a file rename marks the old slot -2 and Append skips
            // the new name, so nothing is reported.
            if (!mv.visible)
                m_out[mv.index].action = -2; // dropped when the batch is taken
            Append(waRenamedNew, path, visible);
            // A renamed directory keeps its kernel watches, so only the paths stored in the tree
            // change.
            if (isDir && m_s.subTree)
                m_tree.RenameSubtree(mv.path, path);
        } else {
            // No partner with this cookie: the item came from outside the tree and counts as new.
            Append(waAdded, path, visible);
            if (isDir && m_s.subTree)
                WatchNewTree(path, true, nowMs);
        }
    } else if (r.mask & ino::CloseWrite) {
        // If FlushDue already reported this burst, the close adds nothing; otherwise the close
        // itself is the report.
        auto it = m_dirty.find(path);
        if (it != m_dirty.end()) {
            const bool alreadyReported = it->reported;
            m_dirty.erase(it);
            if (alreadyReported)
                return;
        }
        Modified(path);
    } else if (r.mask & ino::Modify) {
        // A new burst starts when none is open or the last one was reported. Example: writes at 0
        // and 100 ms give first 0, last 100, due at min(400, 3000) = 400.
        auto it = m_dirty.find(path);
        if (it == m_dirty.end() || it->reported)
            m_dirty.insert(path, Dirty{nowMs, nowMs, false});
        else
            it->last = nowMs;
    } else if (r.mask & ino::Attrib) {
        // Attribute changes on directories are only reported when directories are reported.
        if (!isDir || m_s.reportDirs)
            Modified(path);
    }
}

void ChangeTranslator::Append(int action, const QByteArray &path, bool visible)
{
    if (!visible)
        return;
    m_out.append(Out{action, path, QString(), 0});
    // m_last keeps the newest visible report for each path, so Modified can merge with it.
    m_last.insert(path, m_out.size() - 1);
}

void ChangeTranslator::Modified(const QByteArray &path)
{
    // One report per burst: a file added, renamed into place or modified earlier in the
    // same batch is delivered after these writes anyway.
    auto it = m_last.constFind(path);
    if (it != m_last.constEnd()) {
        const int a = m_out.at(*it).action;
        if (a == waAdded || a == waModified || a == waRenamedNew)
            return;
    }
    Append(waModified, path, true);
}

// Slash-terminated prefix: removing "a" clears pending writes of "a/x" but not of "ab/x".
void ChangeTranslator::Forget(const QByteArray &path, bool isDir)
{
    m_scanned.remove(path);
    m_dirty.remove(path);
    if (isDir && !m_dirty.isEmpty()) {
        const QByteArray prefix = path + '/';
        for (auto it = m_dirty.begin(); it != m_dirty.end();)
            it = it.key().startsWith(prefix) ? m_dirty.erase(it) : std::next(it);
    }
}

void ChangeTranslator::FlushDue(qint64 nowMs)
{
    for (auto it = m_dirty.begin(); it != m_dirty.end(); ++it) {
        // The entry is kept, marked reported, so a later close is swallowed and a later write
        // opens a new burst.
        if (!it->reported && (nowMs - it->last >= QuietMs || nowMs - it->first >= MaxBurstMs)) {
            it->reported = true;
            Modified(it.key());
        }
    }
}

// Continuing the example: at 250 ms this returns 150; an overdue burst returns 0; already reported
// bursts are ignored.
int ChangeTranslator::MsUntilDue(qint64 nowMs) const
{
    qint64 due = -1;
    for (const Dirty &d : m_dirty) {
        if (d.reported)
            continue;
        const qint64 at = qMin(d.last + QuietMs, d.first + MaxBurstMs);
        if (due < 0 || at < due)
            due = at;
    }
    return due < 0 ? -1 : int(qMax<qint64>(0, due - nowMs));
}

void ChangeTranslator::AddError(int code, const QString &text)
{
    // Errors take action -1 and no path, keeping their place among the changes of the batch.
    m_out.append(Out{-1, QByteArray(), text, code});
}

void ChangeTranslator::RootLost(int code, const QString &text)
{
    // Only the first loss is reported, for example a delete-self followed by its ignored record;
    // m_rootGone also stops later resyncs.
    if (m_rootGone)
        return;
    m_rootGone = true;
    AddError(code, text);
}

void ChangeTranslator::Resync()
{
    // After lost records the tree may miss new directories or hold stale paths: walk it
    // again (the kernel returns the known descriptor for a watched directory).
    WatchTree old = m_tree;
    m_tree = WatchTree();
    m_tree.Insert(m_rootWd, QByteArray());
    m_limitReported = false;
    WatchNewTree(QByteArray(), false, 0);
    // Old descriptors not found again belong to directories gone or renamed while records were
    // lost. Those the walk found again keep their descriptor, because the kernel returns the same
    // one.
    for (int wd : old.Descriptors()) {
        QByteArray p;
        if (!m_tree.Find(wd, &p))
            m_source->RemoveWatch(wd);
    }
}

WatchChangeList ChangeTranslator::TakeBatch(qint64 nowMs)
{
    // Any move still unpaired at the end of the batch has left the tree.
    for (const Move &mv : std::as_const(m_moves)) {
        // Moved out of the tree: gone for us, and its watches must not follow it.
        if (mv.visible)
            m_out[mv.index].action = waRemoved;
        else
            m_out[mv.index].action = -2;
        if (mv.isDir && m_s.subTree) {
            // RemoveSubtree returns the descriptors of the directory and everything below it. They
            // are removed explicitly, because kernel watches follow a moved directory.
            for (int wd : m_tree.RemoveSubtree(mv.path))
                m_source->RemoveWatch(wd);
        }
    }
    m_moves.clear();
    // The resync runs after the moves are settled, so watches of moved-out directories are already
    // gone.
    if (m_resync && !m_rootGone) {
        m_resync = false;
        Resync();
    }
    WatchChangeList batch;
    batch.reserve(m_out.size());
    for (const Out &o : std::as_const(m_out)) {
        if (o.action == -2)
            continue;
        if (o.action < 0)
            batch.append(WatchChange{-1, o.text, o.code});
        else
            batch.append(WatchChange{o.action, QFile::decodeName(o.path), 0});
    }
    m_out.clear();
    m_last.clear();
    m_limitReported = false;
    // Pruning runs at most once a second. Example: a name scanned at 1000 ms is dropped by the
    // first pruning after 6000 ms.
    if (!m_scanned.isEmpty() && nowMs - m_lastPrune > 1000) {
        m_lastPrune = nowMs;
        for (auto it = m_scanned.begin(); it != m_scanned.end();)
            it = nowMs - *it > ScanMemoryMs ? m_scanned.erase(it) : std::next(it);
    }
    return batch;
}
