#pragma once

#include <QMarginsF>
#include <QString>

namespace qv {

// How the viewer prints: printer, page margins in millimetres, paper feed (0 = the
// printer's default tray) and the font of the text lines. Kept by the suite's engine
// settings in section "Printer".
struct TPrinterSettings {
    QString PrtName;
    QMarginsF Margins = QMarginsF(20, 15, 15, 15);
    int Feed = 0;
    QString FontName = QStringLiteral("DejaVu Sans Mono");
    int FontSize = 9;
    int FontStyle = 0; // bold 1, italic 2, underline 4, strike-out 8

    bool operator==(const TPrinterSettings &) const = default;
};

} // namespace qv
