#pragma once

#include "tprintersettings.h"

class TMemIniFile;

namespace qv {

// Reads and writes the viewer's printer settings in a section of a settings file
// (section "Printer" of the suite's engine settings): PrtName, MarginLeft, MarginTop,
// MarginRight, MarginBottom (millimetres), Feed, FontName, FontSize, FontStyle.
// Missing or unusable values keep the defaults.
class PrinterSettingsFile {
public:
    static TPrinterSettings read(const TMemIniFile &ini, const QString &section = QStringLiteral("Printer"));
    static void write(TMemIniFile &ini, const TPrinterSettings &settings,
                      const QString &section = QStringLiteral("Printer"));
};

} // namespace qv
