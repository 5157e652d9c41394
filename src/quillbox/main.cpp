/*
 * Entry point: it sets up the program paths and parses the options. A forced run with no display
 * performs the window-free backup. Any other start prints a notice to stderr and exits with code
 * 2.
 */
#include "foundation/environment.h"
#include "foundation/options.h"
#include "foundation/translate.h"
#include "quillbox/headlessmessages.h"
#include "quillbox/quillboxforce.h"
#include "quillbox/quillboxoptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QStringList arguments = qv::ArgumentsFromMain(argc, argv);
    qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")),
                         QStringLiteral("Quorvane.cfg"), arguments);
    QuillboxOptions options;
    options.Parse(arguments);
    // The automatic run without any display needs no GUI at all.
    if (options.Force && RunsWithoutDisplay()) {
        // Only this path creates an application object, a QCoreApplication without GUI; the exit
        // code is whatever RunQuillboxWithoutWindow returns.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
        return RunQuillboxWithoutWindow(arguments);
    }
    const QString text = _("The Quillbox window is not available yet. Back up a profile without it with "
                           "\"quillbox /force PROFILE\" where no display is set.");
    // toLocal8Bit converts the translated text into the local encoding for the terminal.
    std::fprintf(stderr, "Quillbox: %s\n", text.toLocal8Bit().constData());
    return 2;
}
