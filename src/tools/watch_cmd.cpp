// qvtool watch: prints the changes below a directory, one line each, as Dirsentry sees them.
#include "command.h"
#include "dirwatch/directorywatch.h"
#include "dirwatch/edirectorywatcherror.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>

namespace {

// Without --count the watch runs until an error ends it. "--count N" stops after N printed lines.
const QString kUsage = QStringLiteral(
    "watch [--no-subtree] [--options MASK] [--buffer N] [--count N] [--ready-exit] DIR\n"
    "                             print \"<action>\\t<name>\" per change below DIR (\"# ready\" on\n"
    "                             stderr once all watches are set); stop after N changes");

const char *ActionName(int action)
{
    static const char *const names[] = {"added", "removed", "modified", "renamed-old", "renamed-new"};
    // Actions 0 to 4 map to the names in order; any other value prints "?".
    return action >= 0 && action < 5 ? names[action] : "?";
}

// Parses the options into local state, sets up the watch, hooks the notify, error and ready
// callbacks, and then runs the Qt event loop until a callback ends it.
int runWatch(const QStringList &args)
{
    bool subTree = true;
    bool readyExit = false;
    // -1 means no limit.
    qint64 count = -1;
    int buffer = 32;
    unsigned options = AllWatchOptions.Mask();
    QString dir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == QLatin1String("--no-subtree"))
            subTree = false;
        else if (a == QLatin1String("--subtree"))
            subTree = true;
        else if (a == QLatin1String("--ready-exit"))
            readyExit = true;
        else if (a == QLatin1String("--count") && i + 1 < args.size())
            count = args.at(++i).toLongLong(&ok);
        else if (a == QLatin1String("--buffer") && i + 1 < args.size())
            buffer = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--options") && i + 1 < args.size())
            options = args.at(++i).toUInt(&ok, 0);
        else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty())
            return ToolUsageError(kUsage);
        else
            dir = a;
        // A failed number conversion clears ok and is checked after each argument, so "--count x"
        // gives the usage error. --options uses base 0, so "0x1f" and "017" are read as hex and
        // octal.
        if (!ok)
            return ToolUsageError(kUsage);
    }
    if (dir.isEmpty())
        return ToolUsageError(kUsage);

    TDirectoryWatch watch(1);
    watch.SetDirectory(dir);
    watch.SetWatchSubTree(subTree);
    // Only the low eight bits of the mask are passed on.
    watch.SetWatchOptions(TWatchOptions::FromMask(options & 0xFF));
    watch.SetBufferSize(buffer);
    qint64 seen = 0;
    bool flushQueued = false;
    // Output goes out once per delivered batch, not per line.
    auto queueFlush = [&flushQueued] {
        // The first line of a batch queues a zero-delay timer. Later lines see the flag and queue
        // nothing. The timer fires once the event loop runs again after the batch, flushes stdout
        // and clears the flag for the next batch.
        if (flushQueued)
            return;
        flushQueued = true;
        QTimer::singleShot(0, qApp, [&flushQueued] {
            flushQueued = false;
            std::fflush(stdout);
        });
    };
    watch.SetOnNotify([&](TDirectoryWatch *, int, TWatchAction action, const QString &name) {
        // QCoreApplication::exit takes effect only when the event loop regains control, so the
        // rest of the batch still arrives here and is dropped.
        if (count >= 0 && seen >= count)
            return; // the rest of the batch after the last wanted line
        std::printf("%s\t%s\n", ActionName(action), name.toUtf8().constData());
        queueFlush();
        // With --count 2, the second printed line makes seen 2 and asks the loop to end with 0.
        if (count >= 0 && ++seen >= count)
            QCoreApplication::exit(0);
    });
    watch.SetOnError([&](TDirectoryWatch *, int code, const QString &text) {
        ToolErr(QStringLiteral("error %1: %2").arg(code).arg(text));
        // Only these two codes end the run, with 1. Any other error is printed and watching goes
        // on.
        if (code == ENOENT || code == ENODEV)
            QCoreApplication::exit(1); // the watched directory is gone
    });
    QObject::connect(&watch, &TDirectoryWatch::Ready, qApp, [&] {
        // Written to stderr and flushed at once, so that a script waiting for it sees it before
        // any change is printed.
        std::fputs("# ready\n", stderr);
        std::fflush(stderr);
        if (readyExit)
            QCoreApplication::exit(0);
    });
    try {
        // A start failure exits 1 before the event loop is entered.
        watch.Start();
    } catch (const EDirectoryWatchError &e) {
        ToolErr(e.Message());
        return 1;
    }
    // With --count 0, nothing is waited for once the watch has started.
    if (count == 0)
        return 0;
    // Runs until a callback calls exit. Afterwards the watch is stopped and stdout flushed,
    // because a flush timer that had not fired yet no longer runs.
    const int rc = QCoreApplication::exec();
    watch.Stop();
    std::fflush(stdout);
    return rc;
}

} // namespace

static ToolCommandRegistrar registrar({{QStringLiteral("watch"), kUsage, runWatch}});
