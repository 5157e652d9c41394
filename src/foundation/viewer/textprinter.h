#pragma once

#include "tprintersettings.h"

#include <QStringList>

class QPagedPaintDevice;

namespace qv {

// Prints text lines page by page. Every page starts with a bold header: the title at
// the left, "Page: n" at the right, "File: " with the (shortened) file name, and a rule.
class TextPrinter {
public:
    TextPrinter(const QString &title, const QString &fileName, const TPrinterSettings &settings);

    // Prints onto a printer or PDF writer (margins are set from the settings); returns
    // the number of pages, 0 when the device could not be painted on.
    int print(QPagedPaintDevice *device, const QStringList &lines) const;

    static QString headerFileText(const QString &fileName);
    static QString pageText(int page);

private:
    QString m_title;
    QString m_fileName;
    TPrinterSettings m_settings;
};

} // namespace qv
