// qvtool version: prints the suite's file version.
#include "command.h"
#include "foundation/versioninfo.h"

static ToolCommandRegistrar registrar({
    {QStringLiteral("version"), QStringLiteral("version                      print the suite's file version"),
     [](const QStringList &) {
         ToolOut(QString::fromUtf8(qvVersionRecord.version));
         return 0;
     }},
});
