/*
 * Reads TPrinterSettings key by key from a TMemIniFile section, starting from the struct's
 * defaults and taking a stored margin, font size or style only after clamping or range-checking
 * it. Writing rounds the margins to whole millimetres, so reading the section back gives
 * whole-number margins.
 */
#include "printersettingsfile.h"

#include "foundation/meminifile.h"

namespace qv {
namespace {

qreal margin(const TMemIniFile &ini, const QString &section, const char *key, qreal fallback)
{
    // A missing key reads as -1. That value, like any value above 100 such as 250, falls outside
    // 0..100 and gives the fallback, which is the default margin.
    const int mm = ini.ReadInteger(section, QString::fromLatin1(key), -1);
    // Margins beyond a tenth of a metre are typing errors, not layouts.
    return mm >= 0 && mm <= 100 ? mm : fallback;
}

} // namespace

TPrinterSettings PrinterSettingsFile::read(const TMemIniFile &ini, const QString &section)
{
    TPrinterSettings s;
    s.PrtName = ini.ReadString(section, QStringLiteral("PrtName"), s.PrtName);
    s.Margins = QMarginsF(margin(ini, section, "MarginLeft", s.Margins.left()),
                          margin(ini, section, "MarginTop", s.Margins.top()),
                          margin(ini, section, "MarginRight", s.Margins.right()),
                          margin(ini, section, "MarginBottom", s.Margins.bottom()));
    s.Feed = ini.ReadInteger(section, QStringLiteral("Feed"), s.Feed);
    s.FontName = ini.ReadString(section, QStringLiteral("FontName"), s.FontName);
    const int size = ini.ReadInteger(section, QStringLiteral("FontSize"), s.FontSize);
    // A stored size outside 4..72 keeps the default size rather than being clamped.
    s.FontSize = size >= 4 && size <= 72 ? size : s.FontSize;
    // Only the four style bits are kept: a stored 21 (16 + 4 + 1) becomes 5, which is bold and
    // underline.
    s.FontStyle = ini.ReadInteger(section, QStringLiteral("FontStyle"), s.FontStyle) & 0x0F;
    return s;
}

void PrinterSettingsFile::write(TMemIniFile &ini, const TPrinterSettings &s, const QString &section)
{
    ini.WriteString(section, QStringLiteral("PrtName"), s.PrtName);
    // Margins are stored as whole millimetres, so 12.6 mm is written as 13.
    ini.WriteInteger(section, QStringLiteral("MarginLeft"), qRound(s.Margins.left()));
    ini.WriteInteger(section, QStringLiteral("MarginTop"), qRound(s.Margins.top()));
    ini.WriteInteger(section, QStringLiteral("MarginRight"), qRound(s.Margins.right()));
    ini.WriteInteger(section, QStringLiteral("MarginBottom"), qRound(s.Margins.bottom()));
    ini.WriteInteger(section, QStringLiteral("Feed"), s.Feed);
    ini.WriteString(section, QStringLiteral("FontName"), s.FontName);
    ini.WriteInteger(section, QStringLiteral("FontSize"), s.FontSize);
    ini.WriteInteger(section, QStringLiteral("FontStyle"), s.FontStyle);
}

} // namespace qv
