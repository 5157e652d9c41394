// qvtool: the suite's command-line toolbox.
#include "command.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include <cstdio>

namespace {

// A function-local static, so registrars in other files can append during static initialisation
// whatever the order those files run in.
QList<ToolCommand> &registry()
{
    static QList<ToolCommand> commands;
    return commands;
}

void printHelp()
{
    ToolOut(QStringLiteral("usage: qvtool <command> [arguments...]\n\ncommands:"));
    for (const ToolCommand &c : RegisteredToolCommands())
        for (const QString &line : c.usage.split(QLatin1Char('\n')))
            ToolOut(QStringLiteral("  ") + line);
}

} // namespace

// Appends in list order; help and command lookup see the commands in registration order.
ToolCommandRegistrar::ToolCommandRegistrar(std::initializer_list<ToolCommand> commands)
{
    for (const ToolCommand &c : commands)
        registry().append(c);
}

const QList<ToolCommand> &RegisteredToolCommands()
{
    return registry();
}

void ToolOut(const QString &text)
{
    // Appends a newline and writes UTF-8 through stdio.
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

void ToolErr(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// Prefixes "usage: qvtool " and returns exit code 2.
int ToolUsageError(const QString &usage)
{
    ToolErr(QStringLiteral("usage: qvtool ") + usage);
    return 2;
}

int main(int argc, char *argv[])
{
    // Most commands need no display; the few that open a window get a GUI application.
    QStringList raw;
    // The command is looked up from argv before any application object exists, to decide whether a
    // GUI application is needed.
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const ToolCommand *command = nullptr;
    if (!raw.isEmpty())
        for (const ToolCommand &c : RegisteredToolCommands())
            if (c.name == raw.first())
                command = &c;
    std::unique_ptr<QCoreApplication> app;
    // opensWindow may be empty; when it says yes but no display variable is set, exit 2 before a
    // QApplication is constructed.
    if (command && command->opensWindow && command->opensWindow(raw.mid(1))) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            ToolErr(QStringLiteral("qvtool: \"%1\" opens a window and needs a display")
                        .arg(raw.join(QLatin1Char(' '))));
            return 2;
        }
        app = std::make_unique<QApplication>(argc, argv);
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp();
        // No arguments print help and exit 2; --help or -h print it and exit 0.
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    if (command) {
        const int rc = command->run(args);
        std::fflush(stdout);
        return rc;
    }
    ToolErr(QStringLiteral("qvtool: unknown command \"%1\" (see qvtool --help)").arg(name));
    return 2;
}
