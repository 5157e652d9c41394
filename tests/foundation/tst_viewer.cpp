/*
 * Tests the viewer's text pipeline. CodePageDecoder turns file bytes into text, choosing a page
 * from a byte order mark, the caller's choice or a fallback, and encodes back with a chosen mark.
 * TextLines splits text into lines, maps offsets to lines and finds lines that start with a
 * marker, and LineMarkers scans and steps between such lines. TextFileLoader combines these to
 * load a log from disk. Printer settings are round-tripped through an ini file and font style bits
 * through QFont, and all files written live in one temporary directory held by the test object.
 */
#include "foundation/viewer/codepagedecoder.h"
#include "foundation/viewer/fontstyle.h"
#include "foundation/meminifile.h"
#include "foundation/viewer/linemarkers.h"
#include "foundation/viewer/printersettingsfile.h"
#include "foundation/viewer/textfileloader.h"
#include "foundation/viewer/textlines.h"

#include <QTemporaryDir>
#include <QtTest>

using qv::CodePageDecoder;

// Splits a '|'-separated literal into the expected line list; an empty literal yields one empty
// entry, matching the single empty line of empty text.
static QStringList split(const char *lines)
{
    return QString::fromLatin1(lines).split(QLatin1Char('|'));
}

class TestViewer : public QObject {
    Q_OBJECT
private:
    // Created with the test object and removed with it, so every file written here goes away after
    // the run.
    QTemporaryDir m_tmp;
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        // qFatal ends the whole run, since a missing or short fixture would make every later check
        // meaningless.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        // Code page 0 means automatic; usedCodePage is the page the decoder reports, and failed
        // marks that the chosen page did not fit the bytes.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("usedCodePage");
        QTest::addColumn<bool>("failed");
        const QString umlauts = QStringLiteral("Grüße €");
        // Without a mark in automatic mode, the reported page stays 0 whether the bytes read as
        // UTF-8 here or as windows-1252 in the next row.
        QTest::newRow("utf-8 without mark, automatic") << umlauts.toUtf8() << 0 << umlauts << 0 << false;
        QTest::newRow("windows-1252 bytes, automatic") << QByteArray("Gr\xFC\xDF"
                                                                     "e \x80")
                                                       << 0 << umlauts << 0 << false;
        // A mark overrides the page the caller chose: 1251 is asked for, but 65001 is reported.
        QTest::newRow("utf-8 mark wins over chosen page")
            << QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8() << 1251 << umlauts << 65001 << false;
        // Zero bytes inside UTF-16 text are part of its characters, so the zero-byte removal seen
        // in later rows must not touch them before decoding.
        QTest::newRow("utf-16le mark keeps its zero bytes")
            << QByteArray("\xFF\xFE", 2) +
                   QByteArray(reinterpret_cast<const char *>(umlauts.utf16()), umlauts.size() * 2)
            << 0 << umlauts << 1200 << false;
        // The explicit length is needed because the literal holds a zero byte, which would
        // otherwise end the array there.
        QTest::newRow("utf-16be mark")
            << QByteArray("\xFE\xFF\x00\x41\x01\x00", 6) << 0 << QStringLiteral("AĀ") << 1201 << false;
        QTest::newRow("chosen windows-1251")
            << QByteArray("\xCF\xF0\xE8") << 1251 << QStringLiteral("При") << 1251 << false;
        // When the chosen UTF-8 does not fit, the decoder falls back to 1252, still returns the
        // text and sets failed.
        QTest::newRow("chosen utf-8 that is not falls back to ansi") << QByteArray("Gr\xFC\xDF"
                                                                                   "e \x80")
                                                                     << 65001 << umlauts << 1252 << true;
        // Zero bytes are dropped from the decoded text, both in automatic mode and with a chosen
        // single-byte page.
        QTest::newRow("zero bytes removed")
            << QByteArray("a\0b\0\0c\n", 7) << 0 << QStringLiteral("abc\n") << 0 << false;
        QTest::newRow("zero bytes removed in 1252")
            << QByteArray("\xE4\0\xF6", 3) << 1252 << QStringLiteral("äö") << 1252 << false;
        // For UTF-16, removal works on decoded characters: "a\0\0\0b\0" becomes 'a', a zero
        // character and 'b', and only "ab" remains.
        QTest::newRow("utf-16 zero characters removed") << QByteArray("\xFF\xFE"
                                                                      "a\0\0\0b\0",
                                                                      8)
                                                        << 0 << QStringLiteral("ab") << 1200 << false;
        // A chosen 1200 without a mark reads little-endian pairs, so "a\0" gives 'a'.
        QTest::newRow("chosen utf-16 without mark")
            << QByteArray("a\0\xE4\0", 4) << 1200 << QStringLiteral("aä") << 1200 << false;
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QString, expected);
        QFETCH(int, usedCodePage);
        QFETCH(bool, failed);
        const auto r = CodePageDecoder::decode(bytes, codePage);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.codePage, usedCodePage);
        QCOMPARE(r.failed, failed);
    }

    void encodesInTheFilesOwnForm()
    {
        const QString text = QStringLiteral("Grüße\r\n");
        QCOMPARE(CodePageDecoder::encode(text, 0, CodePageDecoder::bomUtf8),
                 QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        QCOMPARE(CodePageDecoder::encode(text, 1252, CodePageDecoder::bomNone), QByteArray("Gr\xFC\xDF"
                                                                                           "e\r\n"));
        // Decoding the encoded bytes in automatic mode must give the text back, which shows the
        // decoder recognises the mark that encode writes.
        const QByteArray utf16 = CodePageDecoder::encode(text, 0, CodePageDecoder::bomUtf16LE);
        QCOMPARE(CodePageDecoder::decode(utf16, 0).text, text);
        QVERIFY(utf16.startsWith("\xFF\xFE"));
    }

    void offersAutomaticAndTheCommonPages()
    {
        QCOMPARE(CodePageDecoder::caption(0), QStringLiteral("Automatic"));
        const QList<int> pages = CodePageDecoder::codePages();
        // Only membership is checked; the list's order and any other pages are left open.
        for (int cp : {65001, 1200, 1252, 1250, 1251, 850})
            QVERIFY2(pages.contains(cp), qPrintable(QString::number(cp)));
    }

    void findsMarkedLines_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QList<int>>("lines");
        // Markers count only at the start of a line: the line with the marker in its middle is
        // skipped, and the last line counts even without a final newline.
        QTest::newRow("sections") << QStringLiteral("Dirsentry -") << QList<int>{0, 4};
        QTest::newRow("errors") << QStringLiteral("  *** ") << QList<int>{2, 6};
        // An empty marker finds nothing rather than matching every line.
        QTest::newRow("no marker") << QString() << QList<int>{};
    }
    void findsMarkedLines()
    {
        QFETCH(QString, marker);
        QFETCH(QList<int>, lines);
        const QString log = QStringLiteral("Dirsentry - 17.05.2024 10:00\n"
                                           "copied a\n"
                                           "  *** error: disk full\n"
                                           "text with Dirsentry - in the middle\n"
                                           "Dirsentry - 17.05.2024 11:00\n"
                                           "copied b\n"
                                           "  *** error again");
        QCOMPARE(qv::LineMarkers::scan(log, marker), lines);
    }

    void stepsBetweenMarkedLines_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from top") << 0 << true << 3;
        QTest::newRow("next from a marked line") << 3 << true << 10;
        QTest::newRow("next after the last") << 10 << true << -1;
        QTest::newRow("previous from the end") << 20 << false << 10;
        QTest::newRow("previous from a marked line") << 10 << false << 3;
        QTest::newRow("previous before the first") << 3 << false << -1;
    }
    void stepsBetweenMarkedLines()
    {
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        QCOMPARE(qv::LineMarkers::next({3, 10}, from, forward), expected);
    }

    void loadsALogWithoutZeroBytes()
    {
        // The explicit length keeps the embedded zero bytes that a plain literal would cut off.
        const QString path = write(QStringLiteral("zero.log"),
                                   QByteArray("Dirsentry - start\r\n\0\0copied\r\n  *** failed\r\n", 44));
        const auto r =
            qv::TextFileLoader::load(path, 0, QStringLiteral("Dirsentry -"), QStringLiteral("  *** "));
        QVERIFY(r.ok);
        QCOMPARE(r.lines.text(), QStringLiteral("Dirsentry - start\ncopied\n  *** failed\n"));
        QVERIFY(r.crlf);
        QCOMPARE(r.sectionLines, QList<int>{0});
        QCOMPARE(r.errorLines, QList<int>{2});
    }

    void splitsLines_data()
    {
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("crlf");
        // Empty text gives one empty line and no CR LF.
        QTest::newRow("empty") << QString() << QString() << split("") << false;
        QTest::newRow("lf") << "a\nbc\n"
                            << "a\nbc\n"
                            << split("a|bc|") << false;
        QTest::newRow("crlf") << "a\r\nbc"
                              << "a\nbc" << split("a|bc") << true;
        // A lone CR also breaks a line, and CR LF counts as a single break, so "\r\r\n" gives one
        // empty line; crlf is set because a CR LF pair was seen.
        QTest::newRow("lone cr") << "a\rb\r\r\nc"
                                 << "a\nb\n\nc" << split("a|b||c") << true;
        // A lone CR at the end, like LF CR in the next row, breaks lines without setting crlf.
        QTest::newRow("cr at the end") << "a\r"
                                       << "a\n"
                                       << split("a|") << false;
        QTest::newRow("lf cr") << "a\n\rb"
                               << "a\n\nb" << split("a||b") << false;
    }
    void splitsLines()
    {
        QFETCH(QString, fileText);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(bool, crlf);
        // The flag starts at the opposite of the expected value, so each row proves that
        // fromFileText sets it either way instead of leaving it alone.
        bool sawCrLf = !crlf;
        const qv::TextLines t = qv::TextLines::fromFileText(fileText, &sawCrLf);
        QCOMPARE(t.text(), text);
        QCOMPARE(sawCrLf, crlf);
        QStringList got;
        for (int i = 0; i < t.lineCount(); ++i)
            got.append(t.line(i).toString());
        QCOMPARE(got, lines);
        // The longest line is measured on the cleaned lines, so CR characters do not count.
        qsizetype longest = 0;
        for (const QString &l : lines)
            longest = std::max(longest, l.size());
        QCOMPARE(t.longestLine(), longest);
        // Built from "\n"-separated text, the same lines come out.
        const qv::TextLines same(text);
        QCOMPARE(same.lineCount(), t.lineCount());
        for (int i = 0; i < t.lineCount(); ++i)
            QCOMPARE(same.line(i), t.line(i));
    }

    void findsTheLineOfAnOffset()
    {
        const qv::TextLines t(QStringLiteral("ab\n\ncd\n"));
        const QList<int> expected = {0, 0, 0, 1, 2, 2, 2, 3};
        for (qsizetype pos = 0; pos < expected.size(); ++pos)
            QCOMPARE(t.lineOf(pos), expected.at(pos));
    }

    void findsMarkedLinesAndRemoves()
    {
        qv::TextLines t(QStringLiteral("Dirsentry - 1\ncopied\n  *** bad\nDirsentry - 2\n  *** worse"));
        QCOMPARE(t.linesStartingWith(QStringLiteral("Dirsentry -")), (QList<int>{0, 3}));
        QCOMPARE(t.linesStartingWith(QStringLiteral("  *** ")), (QList<int>{2, 4}));
        QCOMPARE(t.linesStartingWith(QString()), QList<int>{});
        // A marker never reaches past the end of its line or of the text.
        QCOMPARE(
            qv::TextLines(QStringLiteral("x\nDirsentry")).linesStartingWith(QStringLiteral("Dirsentry -")),
            QList<int>{});
        QCOMPARE(qv::TextLines(QStringLiteral("ab\ncd")).linesStartingWith(QStringLiteral("ab\nc")),
                 QList<int>{});
        // Removing lines 1 and 2 moves the later marks up.
        t.remove(t.lineStart(1), t.lineStart(3) - t.lineStart(1));
        QCOMPARE(t.lineCount(), 3);
        QCOMPARE(t.linesStartingWith(QStringLiteral("Dirsentry -")), (QList<int>{0, 1}));
        QCOMPARE(t.linesStartingWith(QStringLiteral("  *** ")), QList<int>{2});
    }

    void reportsAnUnreadableFile()
    {
        // Empty markers are passed because only the failure matters: a missing file must give ok
        // false and a non-empty message.
        const auto r = qv::TextFileLoader::load(m_tmp.filePath(QStringLiteral("missing.log")), 0, {}, {});
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }

    void readsPrinterSettings()
    {
        TMemIniFile ini(m_tmp.filePath(QStringLiteral("Quorvane.ini")));
        ini.WriteString(QStringLiteral("Printer"), QStringLiteral("PrtName"), QStringLiteral("Office Laser"));
        ini.WriteInteger(QStringLiteral("Printer"), QStringLiteral("MarginLeft"), 25);
        ini.WriteInteger(QStringLiteral("Printer"), QStringLiteral("MarginTop"),
                         500); // nonsense: default kept
        ini.WriteInteger(QStringLiteral("Printer"), QStringLiteral("FontSize"), 11);
        ini.WriteInteger(QStringLiteral("Printer"), QStringLiteral("FontStyle"), 2);
        const qv::TPrinterSettings s = qv::PrinterSettingsFile::read(ini);
        QCOMPARE(s.PrtName, QStringLiteral("Office Laser"));
        QCOMPARE(s.Margins.left(), 25.0);
        // Values that were never written, or were rejected, fall back to those of a default
        // TPrinterSettings.
        QCOMPARE(s.Margins.top(), qv::TPrinterSettings().Margins.top());
        QCOMPARE(s.FontSize, 11);
        QCOMPARE(s.FontStyle, 2);
        QCOMPARE(s.FontName, qv::TPrinterSettings().FontName);

        TMemIniFile copy(m_tmp.filePath(QStringLiteral("copy.ini")));
        // Writing the read settings to a second file and reading them back must give an equal
        // object, so each value read returns survives the trip; the copy holds the kept default
        // top margin, not 500.
        qv::PrinterSettingsFile::write(copy, s);
        QCOMPARE(qv::PrinterSettingsFile::read(copy), s);
    }

    void fontStyleBits()
    {
        // Bits 1, 2 and 8 give bold, italic and strike-out and leave underline off; bitsOf packs
        // them back into the same value 11.
        QFont f = qv::FontStyle::font(QStringLiteral("DejaVu Sans Mono"), 11, 1 | 2 | 8);
        QVERIFY(f.bold());
        QVERIFY(f.italic());
        QVERIFY(!f.underline());
        QVERIFY(f.strikeOut());
        QCOMPARE(qv::FontStyle::bitsOf(f), 11);
        QCOMPARE(f.pointSize(), 11);
    }
};

// The GUI form of the runner is used here because fontStyleBits builds QFont objects.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
