#include "logviewer.h"

#include "dialogs/showtextdialog.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/viewer/printersettingsfile.h"

#include <QPoint>

// Opens the given log file in the suite's modal text viewer, with section and error navigation
// markers, a "*.log" file filter and the printer settings read from the suite's settings file.
void LogViewer::Show(QWidget *parent, const QString &file, const QString &title, const QString &suiteIni)
{
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(suiteIni);
    const qv::TPrinterSettings printer = qv::PrinterSettingsFile::read(ini);
    TShowTextDialog viewer(parent);
    viewer.Execute(title, file, _("Previous section"), _("Next section"), QStringLiteral("Quorvane -"),
                   _("Previous error"), _("Next error"), QStringLiteral("  *** "),
                   QString(_("Log files|*.%1|all|*.*")).arg(QStringLiteral("log")), QPoint(-1, -1), 0, stModal,
                   TShowTextDialog::sbAll, printer);
}
