// qvtool quillbox: Thunderbird's profiles as Quillbox sees them, and whether Thunderbird runs.
#include "command.h"
#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "quillbox/headlessmessages.h"
#include "quillbox/linuxthunderbirdsystem.h"
#include "quillbox/moveflow.h"
#include "quillbox/quillboxforce.h"
#include "quillbox/quillboxtask.h"
#include "quillbox/thunderbirdprofiles.h"
#include "quillbox/thunderbirdrunning.h"

#include <QFileInfo>

namespace {

// One usage text is shared by every subcommand's usage error. The registrar at the end appends
// taskUsage(), so the help also lists the task subcommand.
const QString kUsage = QStringLiteral(
    "quillbox profiles            list Thunderbird's profiles, one a line:\n"
    "                             key<TAB>display<TAB>shown path<TAB>full path<TAB>1|0 (default);\n"
    "                             exit code 1 when there is none\n"
    "quillbox running [PROFILE]   print 1 when Thunderbird runs (for PROFILE, a key name or a\n"
    "                             folder; without it for any listed profile), else 0, then one\n"
    "                             line per reason\n"
    "quillbox move PROFILE FOLDER move the mail data of PROFILE (a key name) into FOLDER (absent\n"
    "                             or empty, not inside the profile) and point profiles.ini and\n"
    "                             installs.ini there; exit code 1 when it did not move (Thunderbird\n"
    "                             runs, the folder is not empty, ...)\n"
    "quillbox backup-kind FOLDER  print how the backup of a profile in FOLDER is stored: 3 zip,\n"
    "                             1 gz or encrypted gz, 0 plain; -1 and exit code 1 when FOLDER\n"
    "                             holds no backed-up profile");

// Takes no further arguments. Prints one tab-joined line per profile in list order. A default
// profile keyed "abc" gives "abc<TAB>name<TAB>shown<TAB>full<TAB>1". Exits 1 only when
// DiscoverProfiles reports failure.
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
    // The key at index i is used to look up the name and paths, while the default flag is read
    // from the entry at the same index.
    for (int i = 0; i < list.Count(); ++i) {
        const QString key = list.Key(i);
        ToolOut(QStringList{key, list.GetProfileName(key), list.GetPathName(key), list.GetFullPath(key),
                            list.Profile(i).Default ? QStringLiteral("1") : QStringLiteral("0")}
                    .join(QLatin1Char('\t')));
    }
    return 0;
}

// Accepts at most one argument. Collects the profile folders to check, asks ThunderbirdRunning
// with the Linux system, prints 1 or 0 and then each reason, and exits 0 either way, because the
// answer is on stdout.
int runRunning(const QStringList &args)
{
    if (args.size() > 1)
        return ToolUsageError(kUsage);
    TThunderbirdProfiles registry;
    // Discovery's result is not checked. With no profiles, the no-argument case passes an empty
    // folder list and a key lookup finds nothing, while a folder argument still works.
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

// Nobody to ask on the command line: the move is confirmed, the folder dialog gives the folder
// named, a running Thunderbird is not waited for; what the user would read goes to stderr
// (errors) or stdout.
class ToolMoveDialogs : public qv::DialogLayer {
public:
    // Installs itself as the global dialog layer and keeps the one before it; the destructor puts
    // that one back. The object therefore has to live across the whole MoveMailData call.
    explicit ToolMoveDialogs(const QString &folder) : m_folder(folder) { m_previous = qv::SetDialogs(this); }
    ~ToolMoveDialogs() override { qv::SetDialogs(m_previous); }

    // Confirmations are answered Yes and print nothing. Information text goes to stdout and every
    // other kind to stderr, and for those the caller's default result is returned.
    Result message(Kind kind, const QString &, const QString &text, Buttons, Result defaultResult) override
    {
        if (kind == Confirmation)
            return ResultYes;
        if (kind == Information)
            ToolOut(text);
        else
            ToolErr(text);
        return defaultResult;
    }
    // Only the request to close Thunderbird comes here: "Continue" checks once more.
    int select(const QString &, const QString &, const QStringList &, int, const QString &, bool *) override
    {
        // Index 0 picks the first offered button. The checked flag is never written.
        return 0;
    }
    // The same folder is returned for every request, whatever the request asks for.
    QString selectFolder(const FolderRequest &) override { return m_folder; }

private:
    // Absolute path of the FOLDER argument, as made by runMove.
    QString m_folder;
    // The layer that was active before this one; the destructor restores it.
    qv::DialogLayer *m_previous = nullptr;
};

// Needs exactly PROFILE and FOLDER. ProfileKey is read back from the list through IndexOf, so the
// context holds the key as the list stores it for the matching entry.
int runMove(const QStringList &args)
{
    if (args.size() != 2)
        return ToolUsageError(kUsage);
    TThunderbirdProfiles registry;
    registry.DiscoverProfiles();
    // An unknown key exits 1 here, unlike runRunning's 2.
    if (registry.Profiles().NotInList(args.at(0))) {
        ToolErr(QString(_("Profile \"%1\" not found!")).arg(args.at(0)));
        return 1;
    }
    const LinuxThunderbirdSystem system;
    TMoveContext context;
    context.Profiles = &registry;
    context.System = &system;
    context.ProfileKey = registry.Profiles().Key(registry.Profiles().IndexOf(args.at(0)));
    context.MailDir = registry.Profiles().GetFullPath(context.ProfileKey);
    context.Caption = QStringLiteral("Quillbox");
    // Built before MoveMailData so that its folder question gets FOLDER. A relative FOLDER is
    // resolved against the current directory.
    const ToolMoveDialogs dialogs(QFileInfo(args.at(1)).absoluteFilePath());
    // Exit 0 only when the result reports Moved.
    return MoveMailData(context).Moved ? 0 : 1;
}

// Prints BackupKind's number whatever it is. A negative number adds a message on stderr and exits
// 1.
int runBackupKind(const QStringList &args)
{
    if (args.size() != 1)
        return ToolUsageError(kUsage);
    const int kind = BackupKind(args.first());
    ToolOut(QString::number(kind));
    if (kind >= 0)
        return 0;
    ToolErr(QString(_("No Thunderbird data found in \"%1\"!")).arg(args.first()));
    return 1;
}

// Both are defined in the second anonymous namespace below. Within one file the two namespaces are
// the same, so these declarations let run and the registrar use them first.
int runTask(const QStringList &args);
QString taskUsage();

// Dispatches on the first word and passes the rest, without that word, through mid(1). A missing
// or unknown word gives the usage error.
int run(const QStringList &args)
{
    if (args.isEmpty())
        return ToolUsageError(kUsage);
    if (args.first() == QLatin1String("profiles"))
        return runProfiles(args.mid(1));
    if (args.first() == QLatin1String("running"))
        return runRunning(args.mid(1));
    if (args.first() == QLatin1String("move"))
        return runMove(args.mid(1));
    if (args.first() == QLatin1String("backup-kind"))
        return runBackupKind(args.mid(1));
    if (args.first() == QLatin1String("task"))
        return runTask(args.mid(1));
    return ToolUsageError(kUsage);
}

// Registers "quillbox" while static objects are initialised. kUsage is defined earlier in this
// file, so it is already initialised when this object is built.
const ToolCommandRegistrar registrar{{QStringLiteral("quillbox"), kUsage + taskUsage(), run}};

} // namespace

namespace {

// qvtool quillbox task: the automatic run up to the written task file.

QString taskUsage()
{
    // The leading newline puts this text on its own line after kUsage.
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
    // Every message goes to stderr, whatever its kind, formatted by StderrSyslogSink::LineFor.
    void Write(qv::DialogLayer::Kind, const QString &text) override
    {
        ToolErr(StderrSyslogSink::LineFor(text));
    }
};

// Routes dialogs through HeadlessDialogs into the sink and builds the startup as if "/force" and
// the arguments had been given to the program. It then prepares the task and returns a nonzero
// ExitCode unchanged, or prints the task file path.
int runTask(const QStringList &args)
{
    ToolErrSink sink;
    HeadlessDialogs dialogs(&sink);
    qv::DialogLayer *previous = qv::SetDialogs(&dialogs);
    QuillboxStartup startup = QuillboxStartup::ForProcess(QStringList{QStringLiteral("/force")} + args);
    const TForcedTask task = PrepareForcedTask(startup);
    // Put back before returning, so the global pointer does not outlive the local dialogs object.
    qv::SetDialogs(previous);
    if (task.ExitCode != 0)
        return task.ExitCode;
    ToolOut(task.TaskFile);
    return 0;
}

} // namespace
