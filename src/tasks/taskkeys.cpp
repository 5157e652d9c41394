/*
 * Builds the numbered section and key names from a prefix and an index padded to three digits,
 * e.g. 7 gives "Dir007".
 */
#include "taskkeys.h"

namespace {

QString numbered(const char *prefix, int index)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

} // namespace

QString BujKeys::DirSection(int index)
{
    return numbered("Dir", index);
}

QString BujKeys::MaskKey(int index)
{
    return numbered("Mask", index);
}

QString BujKeys::SubDirKey(int index)
{
    return numbered("SubDir", index);
}
