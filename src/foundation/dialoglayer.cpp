/*
 * Holds the process-wide dialog layer. It starts as a headless layer that prints each question to
 * stderr and returns the caller's default answer.
 */
#include "dialoglayer.h"

#include <QTextStream>

namespace qv {
namespace {

// Without windows nobody can answer: say what was asked on stderr and take the default.
class HeadlessDialogLayer : public DialogLayer {
public:
    Result message(Kind, const QString &title, const QString &text, Buttons, Result defaultResult) override
    {
        QTextStream(stderr) << title << QStringLiteral(": ") << text << Qt::endl;
        return defaultResult;
    }
    int select(const QString &title, const QString &text, const QStringList &, int defaultButton,
               const QString &, bool *) override
    {
        QTextStream(stderr) << title << QStringLiteral(": ") << text << Qt::endl;
        return defaultButton;
    }
};

HeadlessDialogLayer g_headless;
DialogLayer *g_layer = &g_headless;

} // namespace

// The base version prints only the title and returns empty text, which callers read as cancelled.
QString DialogLayer::selectFolder(const FolderRequest &request)
{
    QTextStream(stderr) << request.title << Qt::endl;
    return QString();
}

DialogLayer *Dialogs()
{
    return g_layer;
}

DialogLayer *SetDialogs(DialogLayer *layer)
{
    DialogLayer *previous = g_layer;
    // Passing null puts the headless layer back, so Dialogs() never returns null.
    g_layer = layer ? layer : &g_headless;
    return previous;
}

} // namespace qv
