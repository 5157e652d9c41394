/*
 * Prints text lines onto a paged device. print sets the margins from the settings, opens a
 * QPainter and derives two fonts from the settings: the body font and a header font that is plain
 * bold. A startPage lambda, which shares pageNo and y with the loop, begins each page: it draws
 * the header and the rule and resets y below them. Each source line is laid out with QTextLayout
 * so that long lines wrap, and a wrapped part that would pass the bottom of the page starts a new
 * page first.
 */
#include "textprinter.h"

#include "fontstyle.h"
#include "foundation/pathutils.h"
#include "foundation/translate.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace qv {
TextPrinter::TextPrinter(const QString &title, const QString &fileName, const TPrinterSettings &settings)
    : m_title(title)
    , m_fileName(fileName)
    , m_settings(settings)
{
}

QString TextPrinter::headerFileText(const QString &fileName)
{
    return _("File: ") + ShortenPath(fileName, 80);
}

QString TextPrinter::pageText(int page)
{
    // The translated text carries a "%u" placeholder, which is replaced by the number, as in
    // "Page: 3".
    return QString(_("Page: %u")).replace(QStringLiteral("%u"), QString::number(page));
}

int TextPrinter::print(QPagedPaintDevice *device, const QStringList &lines) const
{
    device->setPageMargins(m_settings.Margins, QPageLayout::Millimeter);
    QPainter painter;
    // Returns before any page is started. A print that succeeds always runs startPage once, so its
    // result is at least 1.
    if (!painter.begin(device))
        return 0;
    // Fonts are sized for the device, so the page looks the same at any resolution.
    const QRectF page(QPointF(0, 0), QSizeF(device->width(), device->height()));
    // The size is raised to at least 4 points, so a stored 0 or a negative size still gives a
    // readable font.
    QFont textFont = FontStyle::font(m_settings.FontName, qMax(4, m_settings.FontSize), m_settings.FontStyle);
    // Resolves the font for the device's resolution, so a point size measures the same on paper at
    // any DPI.
    textFont = QFont(textFont, device);
    // The header keeps the body font's family and size, but is always bold and drops the other
    // style flags.
    QFont headerFont(textFont);
    headerFont.setBold(true);
    headerFont.setItalic(false);
    headerFont.setUnderline(false);
    headerFont.setStrikeOut(false);
    const QFontMetricsF textMetrics(textFont, device);
    const QFontMetricsF headerMetrics(headerFont, device);
    const qreal lineHeight = textMetrics.lineSpacing();

    int pageNo = 0;
    qreal y = 0;
    auto startPage = [&] {
        // newPage is called only from the second page on, because the device already starts on its
        // first page.
        if (pageNo > 0)
            device->newPage();
        ++pageNo;
        painter.setFont(headerFont);
        const qreal baseline = headerMetrics.ascent();
        painter.drawText(QPointF(0, baseline), m_title);
        const QString pageLabel = pageText(pageNo);
        // Right-aligns the page label: its x is the page width minus the label's advance.
        painter.drawText(QPointF(page.width() - headerMetrics.horizontalAdvance(pageLabel), baseline), pageLabel);
        y = headerMetrics.lineSpacing();
        painter.drawText(QPointF(0, y + baseline), headerFileText(m_fileName));
        y += headerMetrics.lineSpacing() + headerMetrics.descent();
        // The rule's width grows with the resolution but is never below 1; at 600 dpi it is 4
        // device units.
        painter.setPen(QPen(Qt::black, qMax<qreal>(1.0, device->logicalDpiY() / 150.0)));
        painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
        // Leaves three quarters of a text line between the rule and the first text line.
        y += lineHeight * 0.75;
        painter.setFont(textFont);
    };

    startPage();
    for (const QString &line : lines) {
        // Long lines wrap at the right margin instead of being cut off.
        QTextLayout layout(line, textFont, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> parts;
        for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine()) {
            tl.setLineWidth(page.width());
            // Each part is placed at 0, 0 here and then drawn at its own y, so the parts of one
            // line can fall on different pages.
            tl.setPosition(QPointF(0, 0)); // each part is drawn at its own place on the page
            parts.append(tl);
        }
        layout.endLayout();
        // A layout that gives no lines still takes up one line height, so a blank line keeps its
        // space on the page.
        if (parts.isEmpty()) {
            if (y + lineHeight > page.height())
                startPage();
            y += lineHeight;
            continue;
        }
        for (int i = 0; i < parts.size(); ++i) {
            // The page break is checked before each part, so a wrapped line can continue on the
            // next page.
            if (y + lineHeight > page.height())
                startPage();
            parts.at(i).draw(&painter, QPointF(0, y));
            y += lineHeight;
        }
    }
    painter.end();
    // The result is the number of pages that were started.
    return pageNo;
}

} // namespace qv
