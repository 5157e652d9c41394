/*
 * Prints 150 generated log lines through qv::TextPrinter into a PDF, then turns each page back
 * into text with the external pdftotext tool. From that text it checks the page header, the
 * shortened file name and line wrapping. pagesOf is the shared reader: both tests that write a PDF
 * into the temporary folder m_tmp pass it the path and get one string per page. initTestCase must
 * pass first, because every check on printed output depends on pdftotext being found.
 */
#include "foundation/viewer/textprinter.h"

#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Prints through the PDF writer and reads the pages back with poppler's pdftotext.
class TestViewerPrint : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;

    // Runs pdftotext with -layout, which keeps columns in place, and writes to standard output
    // ("-"); the form feed between pages splits the text. A timeout or a non-zero exit gives an
    // empty list, so the later page-count comparison fails instead of the test hanging.
    QStringList pagesOf(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is missing: run scripts/install-deps.sh");
    }

    void everyPageHasTheHeader()
    {
        QStringList lines;
        // 150 lines so the printer needs at least two A4 pages at 300 dpi. The minutes wrap with i
        // % 60 (i = 75 gives 10:15), while the report number stays unique for the count check
        // below.
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("17.05.2024 10:%1  copied /home/anna/Documents/report-%2.odt")
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg(i);
        const QString pdf = m_tmp.filePath(QStringLiteral("log.pdf"));
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        const QString file = QStringLiteral("/home/anna/.config/Quorvane6/Dirsentry 2024-05-17.log");
        // print returns the number of pages it produced; pdftotext must find exactly that many.
        const int pages = qv::TextPrinter(QStringLiteral("Dirsentry 6.1"), file, qv::TPrinterSettings()).print(&writer, lines);
        QVERIFY(pages >= 2);

        const QStringList text = pagesOf(pdf);
        QCOMPARE(text.size(), pages);
        for (int i = 0; i < pages; ++i) {
            const QString page = text.at(i);
            // The header is the first non-empty line of each page; SectionSkipEmpty passes over
            // blank lines the layout puts above it.
            const QString first = page.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty);
            QVERIFY2(first.trimmed().startsWith(QStringLiteral("Dirsentry 6.1")), qPrintable(first));
            QVERIFY2(first.trimmed().endsWith(QStringLiteral("Page: %1").arg(i + 1)), qPrintable(first));
            QVERIFY2(page.contains(QStringLiteral("File: ") + file), qPrintable(page.left(300)));
        }
        QVERIFY(text.first().contains(QStringLiteral("report-1.odt")));
        QVERIFY(text.last().contains(QStringLiteral("report-150.odt")));
        // No line is lost or printed twice across the page breaks.
        const QString all = text.join(QString());
        // The trailing .odt keeps report-1 from matching report-10 to report-19, so a count of
        // exactly one is a real check.
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(all.count(QStringLiteral("report-%1.odt").arg(i)), 1);
    }

    void longFileNamesAreShortened()
    {
        // 11 + 15*7 + 13 = 129 characters, well over the 80 allowed after the "File: " prefix.
        const QString deep = QStringLiteral("/home/anna/") + QStringLiteral("folder/").repeated(15) + QStringLiteral("Dirsentry.log");
        const QString header = qv::TextPrinter::headerFileText(deep);
        QVERIFY(header.size() <= QStringLiteral("File: ").size() + 80);
        QVERIFY(header.endsWith(QStringLiteral("/Dirsentry.log")));
        QVERIFY(header.contains(QStringLiteral("...")));
    }

    void longLinesWrapInsteadOfBeingCut()
    {
        const QString pdf = m_tmp.filePath(QStringLiteral("wide.pdf"));
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Sixty words make a line wider than an A4 page at the writer's default resolution.
        // Finding the final marker in the text shows the line went on to further lines instead of
        // being clipped.
        const QString wide = QStringLiteral("begin ") + QStringLiteral("word ").repeated(60) + QStringLiteral("END-OF-LINE");
        qv::TextPrinter(QStringLiteral("T"), QStringLiteral("/tmp/x.log"), qv::TPrinterSettings()).print(&writer, {wide});
        QVERIFY(pagesOf(pdf).join(QString()).contains(QStringLiteral("END-OF-LINE")));
    }
};

QTEST_MAIN(TestViewerPrint)
#include "tst_viewer_print.moc"
