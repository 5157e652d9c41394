// qvtool quillbox: Thunderbird's profiles as Quillbox sees them, and whether Thunderbird runs.
#include "command.h"
#include "foundation/translate.h"
#include "quillbox/linuxthunderbirdsystem.h"
#include "quillbox/thunderbirdprofiles.h"
#include "quillbox/thunderbirdrunning.h"

namespace {

const QString kUsage = QStringLiteral(
    "quillbox profiles            list Thunderbird's profiles, one a line:\n"
    "                             key<TAB>display<TAB>shown path<TAB>full path<TAB>1|0 (default);\n"
    "                             exit code 1 when there is none\n"
    "quillbox running [PROFILE]   print 1 when Thunderbird runs (for PROFILE, a key name or a\n"
    "                             folder; without it for any listed profile), else 0, then one\n"
    "                             line per reason");

int runProfiles(const QStringList &args)
{
    if (!args.isEmpty())
        return ToolUsageError(kUsage);
    TThunderbirdProfiles registry;
    if (!registry.DiscoverProfiles()) {
        ToolErr(_("No Thunderbird profiles found!"));
        return 1;
    }
    const TProfileList &list = registry.Profiles();
    for (int i = 0; i < list.Count(); ++i) {
        const QString key = list.Key(i);
        ToolOut(QStringList{key, list.GetProfileName(key), list.GetPathName(key), list.GetFullPath(key),
                            list.Profile(i).Default ? QStringLiteral("1") : QStringLiteral("0")}
                    .join(QLatin1Char('\t')));
    }
    return 0;
}

int runRunning(const QStringList &args)
{
    if (args.size() > 1)
        return ToolUsageError(kUsage);
    TThunderbirdProfiles registry;
    registry.DiscoverProfiles();
    const TProfileList &list = registry.Profiles();
    QStringList folders;
    if (args.isEmpty()) {
        for (int i = 0; i < list.Count(); ++i)
            folders.append(list.Profile(i).FullPath);
    } else if (list.IsInList(args.first())) {
        folders.append(list.GetFullPath(args.first()));
    } else if (args.first().contains(QLatin1Char('/'))) {
        folders.append(args.first());
    } else {
        ToolErr(QString(_("Profile \"%1\" not found!")).arg(args.first()));
        return 2;
    }
    const LinuxThunderbirdSystem system;
    const TbRunningState state = ThunderbirdRunning(folders, system);
    ToolOut(state.running ? QStringLiteral("1") : QStringLiteral("0"));
    for (const QString &reason : state.reasons)
        ToolOut(reason);
    return 0;
}

int runTask(const QStringList &args);
QString taskUsage();

int run(const QStringList &args)
{
    if (args.isEmpty())
        return ToolUsageError(kUsage);
    if (args.first() == QLatin1String("profiles"))
        return runProfiles(args.mid(1));
    if (args.first() == QLatin1String("running"))
        return runRunning(args.mid(1));
    if (args.first() == QLatin1String("task"))
        return runTask(args.mid(1));
    return ToolUsageError(kUsage);
}

const ToolCommandRegistrar registrar{{QStringLiteral("quillbox"), kUsage + taskUsage(), run}};

} // namespace

// qvtool quillbox task: the automatic run up to the written task file.
#include "quillbox/headlessmessages.h"
#include "quillbox/quillboxforce.h"

namespace {

QString taskUsage()
{
    return QStringLiteral(
        "\n"
        "quillbox task [OPTIONS] [PROFILE]\n"
        "                             what \"quillbox /force\" does up to the engine's start\n"
        "                             (Quillbox's options: /taskdir:, /backupdir:, /ini:, ...):\n"
        "                             writes the task file and prints its path; exit codes\n"
        "                             as quillbox (1 task, 2 destination, 3 profile, 7 engine)");
}

// Messages of the run go to stderr as the program itself writes them.
class ToolErrSink : public MessageSink {
public:
    void Write(qv::DialogLayer::Kind, const QString &text) override
    {
        ToolErr(StderrSyslogSink::LineFor(text));
    }
};

int runTask(const QStringList &args)
{
    ToolErrSink sink;
    HeadlessDialogs dialogs(&sink);
    qv::DialogLayer *previous = qv::SetDialogs(&dialogs);
    QuillboxStartup startup = QuillboxStartup::ForProcess(QStringList{QStringLiteral("/force")} + args);
    const TForcedTask task = PrepareForcedTask(startup);
    qv::SetDialogs(previous);
    if (task.ExitCode != 0)
        return task.ExitCode;
    ToolOut(task.TaskFile);
    return 0;
}

} // namespace
