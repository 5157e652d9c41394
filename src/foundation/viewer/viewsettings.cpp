#include "viewsettings.h"
namespace qv {
bool ViewSettings::load(const QString &) { return false; }
bool ViewSettings::save(const QString &, QString *) const { return false; }
}
