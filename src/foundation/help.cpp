/*
 * Resolves help pages inside the installed help folder and hands them to a replaceable opener,
 * which by default is the desktop's URL handler. Any failure ends in an error message box.
 */
#include "help.h"

#include "dialoglayer.h"
#include "translate.h"
#include "versioninfo.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace qv {
namespace {

std::function<bool(const QUrl &)> g_opener;

QString helpFolder()
{
    return DataFolder() + QStringLiteral("/help/");
}

} // namespace

QString GetHelpFileName()
{
    const QString translated = helpFolder() + _("index.html");
    if (QFileInfo::exists(translated))
        return translated;
    return helpFolder() + QStringLiteral("index.html");
}

bool ShowHelp(const QString &Topic)
{
    QString page = GetHelpFileName();
    QString anchor;
    if (!Topic.isEmpty()) {
        const qsizetype hash = Topic.indexOf(QLatin1Char('#'));
        // Topics resolve beside the start page: "qv-options.html#mail" becomes <help
        // folder>/qv-options.html with the anchor "mail".
        page = QFileInfo(page).path() + QLatin1Char('/') + (hash < 0 ? Topic : Topic.left(hash));
        if (hash >= 0)
            anchor = Topic.mid(hash + 1);
    }
    bool shown = false;
    if (QFileInfo(page).isFile()) {
        QUrl url = QUrl::fromLocalFile(page);
        if (!anchor.isEmpty())
            url.setFragment(anchor);
        // An empty std::function tests false, so clearing the opener falls back to
        // QDesktopServices.
        shown = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    }
    // The message box's title is the version record's internal name.
    if (!shown)
        Dialogs()->message(DialogLayer::Error, QString::fromUtf8(qvVersionRecord.internalName),
                           _("Help is not available on this system!"), DialogLayer::Ok,
                           DialogLayer::ResultOk);
    return shown;
}

void SetHelpOpener(const std::function<bool(const QUrl &)> &opener)
{
    g_opener = opener;
}

} // namespace qv
