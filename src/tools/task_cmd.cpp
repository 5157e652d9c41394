// qvtool backup-task: makes a backup task file that Dirsentry and the engine can use.
#include "command.h"
#include "foundation/translate.h"
#include "tasks/backuptask.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "backup-task new FILE --source DIR... --dest DIR [--gz|--zip] [--mode 0|1]\n"
    "                [--include TYPES] [--exclude TYPES] [--note TEXT]\n"
    "                             write a new backup task (.buj) for the folders DIR...;\n"
    "                             TYPES: extensions such as \"txt,doc\" (--include: only these)");

// A relative path is resolved against the current directory, and cleanPath then removes ".", ".."
// and a trailing slash. From /home/u, "a/../b/" gives "/home/u/b".
QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir().absoluteFilePath(path));
}

// "*.txt, .doc,pdf" -> "txt,doc,pdf"
QString typeList(const QString &text)
{
    // Entries are trimmed, and entries left empty are dropped. A lone "*." or "." therefore
    // vanishes, so "*." alone gives an empty text.
    QStringList types;
    for (QString t : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        t = t.trimmed();
        if (t.startsWith(QLatin1String("*.")))
            t = t.mid(2);
        else if (t.startsWith(QLatin1Char('.')))
            t = t.mid(1);
        if (!t.isEmpty())
            types.append(t);
    }
    return types.join(QLatin1Char(','));
}

bool isInside(const QString &path, const QString &folder)
{
    // The separator is added before the prefix test, so "/data2" is not inside "/data", while
    // "/data" and "/data/x" are.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Checks that fail after the arguments were parsed exit 2, unlike the usage error.
int fail(const QString &message)
{
    ToolErr(message);
    return 2;
}

// FILE comes first and must not look like an option; the options follow in any order.
int runNew(const QStringList &args)
{
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return ToolUsageError(kUsage);
    QString file = args.first();
    QStringList sources;
    QString dest;
    QString note;
    bool gz = false;
    bool zip = false;
    int mode = 0;
    QString include;
    QString exclude;
    bool haveInclude = false;
    bool haveExclude = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Options that take a value match only when a value follows. Otherwise they fall through
        // to the final branch and give the usage error.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--source")) {
            // Takes every following argument up to the next one starting with "--". "--source a b
            // --dest d" gives the sources a and b, and a repeated --source adds to the list.
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                sources.append(args.at(++i));
        } else if (a == QLatin1String("--dest") && hasValue) {
            dest = args.at(++i);
        } else if (a == QLatin1String("--note") && hasValue) {
            note = args.at(++i);
        } else if (a == QLatin1String("--gz")) {
            gz = true;
        } else if (a == QLatin1String("--zip")) {
            zip = true;
        } else if (a == QLatin1String("--mode") && hasValue) {
            const QString m = args.at(++i);
            if (m != QLatin1String("0") && m != QLatin1String("1"))
                return ToolUsageError(kUsage);
            mode = m.toInt();
        } else if (a == QLatin1String("--include") && hasValue) {
            include = typeList(args.at(++i));
            haveInclude = true;
        } else if (a == QLatin1String("--exclude") && hasValue) {
            exclude = typeList(args.at(++i));
            haveExclude = true;
        } else {
            return ToolUsageError(kUsage);
        }
    }
    // Both at least one source and a destination are required.
    if (sources.isEmpty() || dest.isEmpty())
        return ToolUsageError(kUsage);
    if (gz && zip)
        return fail(_("Choose either --gz or --zip, not both."));
    if (haveInclude && haveExclude)
        return fail(_("Choose either --include or --exclude, not both."));
    // An --include that typeList emptied, such as "*.", is refused, while an empty --exclude is
    // accepted.
    if (haveInclude && include.isEmpty())
        return fail(_("--include needs at least one file type."));

    // ".buj" is appended when missing, compared without case: "job" becomes "job.buj", and
    // "JOB.BUJ" stays as it is.
    if (!file.endsWith(QLatin1String(".buj"), Qt::CaseInsensitive))
        file += QStringLiteral(".buj");
    file = cleanFolder(file);
    // An existing task file is never overwritten.
    if (QFileInfo::exists(file))
        return fail(QString(_("The task file \"%1\" already exists.")).arg(file));

    // A destination in the volume form or with placeholders stays as written.
    const bool literalDest = !dest.startsWith(QLatin1Char(':')) && !dest.contains(QLatin1Char('%'));
    // Only a literal destination is made absolute, and only a literal one is compared with the
    // sources below.
    if (literalDest)
        dest = cleanFolder(dest);

    BackupTask task;
    task.destination = dest;
    // Without --note the note is the file's base name, so "/x/job.buj" gives "job".
    task.note = note.isEmpty() ? QFileInfo(file).completeBaseName() : note;
    // --zip sets both flags and --gz only compress, so the pair is false/false, true/false or
    // true/true.
    task.compress = gz || zip;
    task.compressAsZip = zip;
    task.noCompTypes = BackupTask::DefaultNoCompTypes();
    task.destMode = mode;
    task.logName = QStringLiteral("%taskname%.log");
    for (const QString &s : sources) {
        const QString folder = cleanFolder(s);
        if (!QFileInfo(folder).isDir())
            return fail(QString(_("Directory \"%1\" not found!")).arg(folder));
        // Copies written into the watched tree would be seen as changes and copied again.
        if (literalDest && (isInside(dest, folder) || isInside(folder, dest)))
            return fail(QString(_("The destination \"%1\" must not lie inside the source \"%2\" or contain it."))
                            .arg(dest, folder));
        BackupTaskSource source;
        source.source = folder;
        // Mode 0 with --include and 1 otherwise. Every source gets the same include and exclude
        // lists.
        source.backupMode = haveInclude ? 0 : 1;
        source.include = include;
        source.exclude = exclude;
        task.sources.append(source);
    }
    QString error;
    if (!WriteBackupTask(file, task, &error))
        return fail(error);
    // Two or more '%' give only a warning after the file is written; the task file is kept and
    // still printed.
    if (dest.count(QLatin1Char('%')) >= 2)
        ToolErr(_("Note: Dirsentry cannot use a destination with placeholders."));
    ToolOut(file);
    return 0;
}

int run(const QStringList &args)
{
    // "new" is the only subcommand.
    if (args.isEmpty() || args.first() != QLatin1String("new"))
        return ToolUsageError(kUsage);
    return runNew(args.mid(1));
}

const ToolCommandRegistrar registrar{{QStringLiteral("backup-task"), kUsage, run}};

} // namespace
