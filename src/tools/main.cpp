// qvtool: the suite's command-line toolbox.
#include "command.h"
#include "foundation/translate.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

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
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

void ToolErr(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

int ToolUsageError(const QString &usage)
{
    ToolErr(QStringLiteral("usage: qvtool ") + usage);
    return 2;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const ToolCommand &c : RegisteredToolCommands()) {
        if (c.name == name) {
            const int rc = c.run(args);
            std::fflush(stdout);
            return rc;
        }
    }
    ToolErr(QStringLiteral("qvtool: unknown command \"%1\" (see qvtool --help)").arg(name));
    return 2;
}
