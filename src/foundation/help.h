#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The HTML help pages installed under share/quorvane/help/.
namespace qv {

// The start page: help folder + the translated page name ("index.html"), or the English
// start page when no translated one is installed.
QString GetHelpFileName();

// Opens a topic ("qv-qbox.html", "qv-options.html#mail"; empty: the start page) in the desktop's
// browser. When the page is missing or nothing can show it: "Help is not available on this system!"
// through the dialog layer. Returns whether the page was handed over.
bool ShowHelp(const QString &Topic);

// Replaces what opens the page (tests); an empty function restores QDesktopServices.
void SetHelpOpener(const std::function<bool(const QUrl &)> &opener);

} // namespace qv
