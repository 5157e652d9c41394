#pragma once

#include <QStringList>

#include <functional>

// A qvtool subcommand: gets its arguments (without the subcommand's own name)
// and returns the exit code. Errors go to stderr with exit code 2.
struct ToolCommand {
    QString name;
    QString usage; // one line per form, shown by --help
    std::function<int(const QStringList &)> run;
    // True when these arguments open a window: qvtool then starts as a GUI application.
    std::function<bool(const QStringList &)> opensWindow = {};
};

// Each subcommand group registers its commands from a static object in its own file.
class ToolCommandRegistrar {
public:
    explicit ToolCommandRegistrar(std::initializer_list<ToolCommand> commands);
};

const QList<ToolCommand> &RegisteredToolCommands();

// Shared output helpers: text is written as UTF-8.
void ToolOut(const QString &text);        // stdout, with a line end
void ToolErr(const QString &text);        // stderr, with a line end
int ToolUsageError(const QString &usage); // prints "usage: ..." and returns 2
