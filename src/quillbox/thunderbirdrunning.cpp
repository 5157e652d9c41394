#include "thunderbirdrunning.h"

#include "foundation/translate.h"

namespace {

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The process id of a `lock` link's target "IP:+PID"; 0 when it is none.
qint64 lockPid(const QString &target)
{
    const qsizetype plus = target.lastIndexOf(QLatin1Char('+'));
    if (plus < 0)
        return 0;
    bool ok = false;
    const qint64 pid = target.mid(plus + 1).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

bool IsThunderbirdName(const QString &name)
{
    const QString base = baseName(name);
    return base == QLatin1String("thunderbird") || base == QLatin1String("thunderbird-bin");
}

TbRunningState ThunderbirdRunning(const QStringList &profileFolders, const ThunderbirdSystem &system)
{
    TbRunningState state;
    const qint64 uid = system.userId();
    // Another user's Thunderbird cannot hold this user's profile.
    for (const TbProcessInfo &p : system.processes()) {
        if (p.uid != uid)
            continue;
        for (const QString &name : {p.comm, p.exe, p.argv0})
            if (!name.isEmpty() && IsThunderbirdName(name)) {
                state.reasons.append(QString(_("Thunderbird runs as process %1 (%2)."))
                                         .arg(QString::number(p.pid), baseName(name)));
                break;
            }
    }
    for (const QString &folder : profileFolders) {
        if (folder.isEmpty())
            continue;
        const QString dir = withSlash(folder);
        // A stale lock, or one naming a process inside a sandbox's own namespace, names no live
        // process of ours and does not count.
        const qint64 pid = lockPid(system.linkTarget(dir + QStringLiteral("lock")));
        TbProcessInfo owner;
        // A process that started after the lock was made cannot have made it: its id was reused
        // after a crash left the lock behind (a second of slack for the clock-tick rounding).
        const qint64 made = system.linkTime(dir + QStringLiteral("lock"));
        if (pid > 0 && system.process(pid, &owner) && owner.uid == uid &&
            (owner.started < 0 || made < 0 || owner.started <= made + 1))
            state.reasons.append(QString(_("The lock of \"%1\" names the running process %2."))
                                     .arg(folder, QString::number(pid)));
        const qint64 holder = system.lockHolder(dir + QStringLiteral(".parentlock"));
        if (holder > 0)
            state.reasons.append(QString(_("The profile lock of \"%1\" is held by process %2."))
                                     .arg(folder, QString::number(holder)));
        else if (holder == 0)
            state.reasons.append(
                QString(_("The profile lock of \"%1\" is held by another process.")).arg(folder));
    }
    state.running = !state.reasons.isEmpty();
    return state;
}
