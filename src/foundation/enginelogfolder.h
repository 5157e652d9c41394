#pragma once

#include <QString>

namespace qv {

// The folder of the backup engine's logs, with a trailing "/": [Config] ProtDir of the suite's
// main settings file `suiteIni` when set and an existing folder, else `settingsFolder`, else the
// application-data folder.
QString EngineLogFolder(const QString &suiteIni, const QString &settingsFolder);

} // namespace qv
