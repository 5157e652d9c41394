/*
 * Loads and saves ViewSettings in section "View" of a Unicode settings file. Both methods do
 * nothing and return false when the name is empty or is not an existing regular file. load keeps
 * the current font fields as defaults for missing keys, and save writes the window place only when
 * it is valid.
 */
#include "viewsettings.h"

#include "foundation/filestreamerror.h"
#include "foundation/unicodeinifile.h"

#include <QFileInfo>

namespace qv {
namespace {
const QString kSection = QStringLiteral("View");
}

bool ViewSettings::load(const QString &iniName)
{
    // Without a file, every field keeps its value.
    if (iniName.isEmpty() || !QFileInfo(iniName).isFile())
        return false;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    const int top = ini.ReadInteger(kSection, QStringLiteral("Top"), -1);
    const int left = ini.ReadInteger(kSection, QStringLiteral("Left"), -1);
    const int height = ini.ReadInteger(kSection, QStringLiteral("Height"), 0);
    const int width = ini.ReadInteger(kSection, QStringLiteral("Width"), 0);
    // A place is accepted only with a positive width and height and with top or left at 0 or more.
    // For example, Top -1, Left 10, Width 800 and Height 600 give QRect(10, -1, 800, 600). Since
    // missing Top and Left both read as -1, a file without either of them gives an invalid QRect.
    geometry = width > 0 && height > 0 && (top >= 0 || left >= 0) ? QRect(left, top, width, height) : QRect();
    fontName = ini.ReadString(kSection, QStringLiteral("FontName"), fontName);
    // The size and style are taken as stored, and a missing key keeps the current value.
    fontSize = ini.ReadInteger(kSection, QStringLiteral("FontSize"), fontSize);
    fontStyle = ini.ReadInteger(kSection, QStringLiteral("FontStyle"), fontStyle);
    return true;
}

bool ViewSettings::save(const QString &iniName, QString *error) const
{
    if (iniName.isEmpty() || !QFileInfo(iniName).isFile())
        return false;
    try {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, false);
        // With an invalid geometry, no place keys are written.
        if (geometry.isValid()) {
            ini.WriteInteger(kSection, QStringLiteral("Top"), geometry.top());
            ini.WriteInteger(kSection, QStringLiteral("Left"), geometry.left());
            ini.WriteInteger(kSection, QStringLiteral("Height"), geometry.height());
            ini.WriteInteger(kSection, QStringLiteral("Width"), geometry.width());
        }
        ini.WriteString(kSection, QStringLiteral("FontName"), fontName);
        ini.WriteInteger(kSection, QStringLiteral("FontSize"), fontSize);
        ini.WriteInteger(kSection, QStringLiteral("FontStyle"), fontStyle);
        ini.Save();
    } catch (const EFileStreamError &e) {
        // Only EFileStreamError is caught, and its message is copied to `error` when `error` is
        // given; other exceptions pass on to the caller.
        if (error)
            *error = e.Message();
        return false;
    }
    return true;
}

} // namespace qv
