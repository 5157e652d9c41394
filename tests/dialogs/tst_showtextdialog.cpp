/*
 * Tests the log viewer dialog. It loads a file into a line view in the background and signals
 * loaded when done. It moves between section lines and error lines marked by caller-given
 * prefixes, and it searches. Its buttons are chosen by a bit mask, and it also handles code pages,
 * deletion, printing and stored view settings. Most tests write a log into a temporary folder,
 * call Execute through the open helper and wait for loaded before checking. currentLine and
 * positionText count lines from 1, while the view's caret Pos counts lines and columns from 0.
 * Message boxes go through FakeDialogLayer, which records them and returns queued answers.
 */
#include "common/fakedialoglayer.h"
#include "dialogdriver.h"
#include "dialogs/showtextdialog.h"
#include "dialogs/textlinesview.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <ctime>

using namespace qvtest;

namespace {

// Lines starting with kSection begin a section, and lines starting with kError are error lines;
// both are passed to Execute.
const QString kSection = QStringLiteral("Dirsentry -");
const QString kError = QStringLiteral("  *** ");

QByteArray sampleLog()
{
    return "Dirsentry - 17.05.2024 10:00:00 - Backup started\r\n"         // 1
           "17.05.2024 10:00:01  copied /home/anna/a.txt\r\n"             // 2
           "  *** Could not copy /home/anna/b.txt: disk full\r\n"         // 3
           "17.05.2024 10:00:02  copied /home/anna/c.txt\r\n"             // 4
           "Dirsentry - 17.05.2024 11:00:00 - Backup started\r\n"         // 5
           "17.05.2024 11:00:01  copied /home/anna/d.txt\r\n"             // 6
           "  *** Could not copy /home/anna/e.txt: permission denied\r\n" // 7
           "17.05.2024 11:00:02  copied /home/anna/f.txt\r\n";            // 8 (9 is empty)
}

// CPU time used so far by the calling thread, in milliseconds: 2 s and 345000000 ns give 2345.
qint64 threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Splits a space-separated list of names; an empty text gives an empty list.
QStringList names(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestShowTextDialog : public QObject {
    Q_OBJECT
private:
    // One folder holds every test's files and is deleted with the test object. Each test uses its
    // own file names, so files do not collide.
    QTemporaryDir m_tmp;

    // Overwrites any earlier file of that name, and aborts the run if not all bytes can be
    // written.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool open(TShowTextDialog &d, const QString &file, int line = 0, int buttons = TShowTextDialog::sbAll,
              int codePage = 0, int timeoutMs = 10000)
    {
        QSignalSpy spy(&d, &TShowTextDialog::loaded);
        if (!d.Execute(QStringLiteral("Dirsentry"), file, QStringLiteral("Previous section"),
                       QStringLiteral("Next section"), kSection, QStringLiteral("Previous error"),
                       QStringLiteral("Next error"), kError, QStringLiteral("Log files|*.log|all|*.*"),
                       QPoint(20, 20), line, stShow, buttons, codePage))
            return false;
        return !spy.isEmpty() || spy.wait(timeoutMs);
    }
    TextLinesView *memo(TShowTextDialog &d) { return child<TextLinesView>(&d, QStringLiteral("mmText")); }
    QString memoText(TShowTextDialog &d) { return memo(d)->toPlainText(); }
    bool visible(TShowTextDialog &d, const char *name)
    {
        return child<QToolButton>(&d, QString::fromLatin1(name))->isVisibleTo(&d);
    }

private Q_SLOTS:
    void showsTheEndWithTheCaretOnLineZero()
    {
        TShowTextDialog d;
        // Without a requested line the caret ends on the last line, 9 of 9, while the text still
        // begins with the first line.
        QVERIFY(open(d, write(QStringLiteral("a.log"), sampleLog())));
        QCOMPARE(d.windowTitle(),
                 QStringLiteral("Dirsentry [") + m_tmp.filePath(QStringLiteral("a.log")) + QLatin1Char(']'));
        QCOMPARE(d.lineCount(), 9);
        QCOMPARE(d.currentLine(), 9);
        QCOMPARE(d.positionText(), QStringLiteral(" Line: 9 of 9"));
        QVERIFY(memoText(d).startsWith(QStringLiteral("Dirsentry - 17.05.2024 10:00:00")));
    }

    void startsOnTheRequestedLine()
    {
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("b.log"), sampleLog()), 4));
        QCOMPARE(d.currentLine(), 4);
        QCOMPARE(d.positionText(), QStringLiteral(" Line: 4 of 9"));
        TShowTextDialog outside;
        // A line past the end, 99, lands on the last line instead.
        QVERIFY(open(outside, m_tmp.filePath(QStringLiteral("b.log")), 99));
        QCOMPARE(outside.currentLine(), 9);
    }

    void navigatesSectionsAndErrors()
    {
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("c.log"), sampleLog()), 1));
        child<QToolButton>(&d, QStringLiteral("bbNextSection"))->click();
        QCOMPARE(d.currentLine(), 5);
        QCOMPARE(d.messageText(), QString());
        child<QToolButton>(&d, QStringLiteral("bbNextSection"))->click();
        QCOMPARE(d.currentLine(), 9); // past the last section: the end
        QCOMPARE(d.messageText(), QStringLiteral("No further sections!"));
        QCOMPARE(d.positionText(), QStringLiteral(" Line: 9 of 9"));
        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        QCOMPARE(d.currentLine(), 7);
        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        QCOMPARE(d.currentLine(), 3);
        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        QCOMPARE(d.currentLine(), 1);
        QCOMPARE(d.messageText(), QStringLiteral("No further errors!"));
        child<QToolButton>(&d, QStringLiteral("bbNextError"))->click();
        QCOMPARE(d.currentLine(), 3);
        child<QToolButton>(&d, QStringLiteral("bbPrevSection"))->click();
        QCOMPARE(d.currentLine(), 1);
    }

    void showsOnlyTheRequestedButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("shown");
        // Each bit of the mask shows a group of buttons, as the rows list. 0xFF shows them all,
        // and Close is shown whatever the mask.
        const QStringList all =
            names("bbOpen bbUpdate bbFont bbCodePage bbPrint bbDelete bbSearch bbPrevSection "
                  "bbNextSection bbPrevError bbNextError");
        QTest::newRow("all") << 0xFF << all;
        QTest::newRow("none") << 0 << names("");
        QTest::newRow("open and update") << 0x01 << names("bbOpen bbUpdate");
        QTest::newRow("delete") << 0x02 << names("bbDelete");
        QTest::newRow("print") << 0x04 << names("bbPrint");
        QTest::newRow("search") << 0x08 << names("bbSearch");
        QTest::newRow("sections") << 0x10 << names("bbPrevSection bbNextSection");
        QTest::newRow("errors") << 0x20 << names("bbPrevError bbNextError");
        QTest::newRow("font") << 0x40 << names("bbFont");
        QTest::newRow("code page") << 0x80 << names("bbCodePage");
    }
    void showsOnlyTheRequestedButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, shown);
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("d.log"), sampleLog()), 0, buttons));
        for (const char *name : {"bbOpen", "bbUpdate", "bbFont", "bbCodePage", "bbPrint", "bbDelete",
                                 "bbSearch", "bbPrevSection", "bbNextSection", "bbPrevError", "bbNextError"})
            QCOMPARE(visible(d, name), shown.contains(QString::fromLatin1(name)));
        QVERIFY(visible(d, "bbClose"));
        // The section buttons take their tooltips from the texts passed to Execute.
        if (buttons & 0x10)
            QCOMPARE(child<QToolButton>(&d, QStringLiteral("bbNextSection"))->toolTip(),
                     QStringLiteral("Next section"));
    }

    void buttonsStandInTheirOrder()
    {
        TShowTextDialog d;
        // Wide enough for all twelve buttons, so each must stand to the right of the one before it
        // in the listed order.
        d.resize(1100, 500);
        QVERIFY(open(d, write(QStringLiteral("e.log"), sampleLog())));
        int x = -1;
        for (const char *name :
             {"bbOpen", "bbUpdate", "bbFont", "bbCodePage", "bbPrint", "bbDelete", "bbSearch",
              "bbPrevSection", "bbNextSection", "bbPrevError", "bbNextError", "bbClose"}) {
            const int at = child<QToolButton>(&d, QString::fromLatin1(name))->x();
            QVERIFY2(at > x, name);
            x = at;
        }
    }

    void missingFileIsReportedAndNothingShown()
    {
        FakeDialogLayer fake;
        TShowTextDialog d;
        const QString missing = m_tmp.filePath(QStringLiteral("none.log"));
        QVERIFY(
            !d.Execute(QStringLiteral("T"), missing, {}, {}, {}, {}, {}, {}, {}, QPoint(), 0, stShow, 0xFF));
        QVERIFY(!d.isVisible());
        QCOMPARE(fake.asked.size(), 1);
        QCOMPARE(fake.asked.first().text,
                 QStringLiteral("File: \"") + missing + QStringLiteral("\" not found!"));
    }

    void unreadableFileShowsAnErrorLine()
    {
        const QString path = write(QStringLiteral("locked.log"), "secret");
        // Clearing every permission makes the file unreadable for ordinary users. When it can
        // still be opened with the rights the run has, the test is skipped.
        QFile::setPermissions(path, QFileDevice::Permissions());
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        TShowTextDialog d;
        QVERIFY(open(d, path));
        // An unreadable file still loads: the view shows one error line naming the file instead of
        // failing.
        QCOMPARE(memoText(d), QStringLiteral("*** Error loading file: \"") + path + QStringLiteral("\""));
    }

    void removesZeroBytes()
    {
        TShowTextDialog d;
        // The length 18 takes in the literal's own closing zero as well. Every zero byte is
        // removed, and CR LF becomes a single line break.
        QVERIFY(open(d, write(QStringLiteral("zero.log"), QByteArray("one\0\0 two\r\n\0three", 18))));
        QCOMPARE(memoText(d), QStringLiteral("one two\nthree"));
    }

    void codePageChoiceReloads()
    {
        TShowTextDialog d;
        const QString path = write(QStringLiteral("cp.log"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
        // The last argument of open is the caller's code page.
        QVERIFY(open(d, path, 0, 0xFF, 1251));
        QCOMPARE(memoText(d), QStringLiteral("Привет"));
        auto *menu = child<QMenu>(&d, QStringLiteral("pmCodePage"));
        // The code page menu starts with an automatic entry. Choosing a page reloads the file in
        // the background, so the test waits for loaded again.
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Automatic"));
        QSignalSpy spy(&d, &TShowTextDialog::loaded);
        child<QAction>(menu, QStringLiteral("miCodePage1252"))->trigger();
        QVERIFY(!spy.isEmpty() || spy.wait(5000));
        QCOMPARE(memoText(d), QStringLiteral("Ïðèâåò"));
        QCOMPARE(d.codePage(), 1252);
        // A later request keeps the user's choice over the caller's code page.
        QVERIFY(open(d, path, 0, 0xFF, 1251));
        QCOMPARE(d.codePage(), 1252);
    }

    void invalidCodePageFallsBackToAnsi()
    {
        TShowTextDialog d;
        // A code page the viewer cannot use falls back to the default with a message. codePage
        // then reports the page actually used.
        QVERIFY(open(d,
                     write(QStringLiteral("bad.log"), QByteArray("Gr\xFC\xDF"
                                                                 "e")),
                     0, 0xFF, 65001));
        QCOMPARE(memoText(d), QStringLiteral("Grüße"));
        QCOMPARE(d.messageText(), QStringLiteral("Invalid code page - Windows default is used!"));
        QCOMPARE(d.codePage(), 1252);
    }

    void modalRunsUntilClosed()
    {
        TShowTextDialog d;
        QString shown;
        whenModal([&](QWidget *w) {
            // The dialog may still be loading when it appears modally, so the text is read only
            // after loading ends. Close then ends Execute, which returns true.
            if (!QTest::qWaitFor([&] { return !d.isLoading(); }, 10000))
                qWarning("still loading");
            shown = memoText(d);
            child<QToolButton>(w, QStringLiteral("bbClose"))->click();
        });
        QVERIFY(d.Execute(QStringLiteral("Quillbox - Show log file"),
                          write(QStringLiteral("m.log"), "modal\n"), {}, {}, {}, {}, {}, {}, {},
                          QPoint(30, 30), 0, stModal, 0));
        QCOMPARE(shown, QStringLiteral("modal\n"));
        QVERIFY(!d.isVisible());
    }

    void secondRequestReloads()
    {
        TShowTextDialog d;
        const QString path = write(QStringLiteral("grow.log"), "first\n");
        QVERIFY(open(d, path));
        QVERIFY(d.isVisible());
        // Executing again for the same file, now longer, on the visible dialog reloads it and
        // moves to the new last line, 3.
        write(QStringLiteral("grow.log"), "first\nsecond\n");
        QVERIFY(open(d, path));
        QCOMPARE(memoText(d), QStringLiteral("first\nsecond\n"));
        QCOMPARE(d.currentLine(), 3);
    }

    void searchFindsTheNextMatch()
    {
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("s.log"), sampleLog()), 1));
        QVERIFY(d.findText(QStringLiteral("permission")));
        QCOMPARE(d.currentLine(), 7);
        QVERIFY(!d.findText(QStringLiteral("permission")));
        QCOMPARE(d.messageText(), QStringLiteral("\"permission\" not found!"));
    }

    // A log of 650 000 lines: the marked lines and a search hit are found on the right lines.
    void navigatesAndSearchesALargeLog()
    {
        constexpr int kLines = 650000;
        QByteArray log;
        // 650000 lines at about 64 bytes each; reserving once avoids growing the buffer line by
        // line.
        log.reserve(kLines * 64);
        int firstSection = 0, lastSection = 0, firstError = 0, lastError = 0;
        for (int i = 1; i <= kLines; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Each line with i % 1000 == 2 starts a section (2, 1002, ..., 649002). Other lines
            // with i % 977 == 5 are errors (5, 982, ..., 649710). One line holds the search term.
            // A line that meets both rules becomes a section.
            if (i % 1000 == 2) {
                log += "Dirsentry - 17.05.2024 10:00:00 - pass " + n + "\r\n";
                lastSection = i;
                firstSection = firstSection ? firstSection : i;
            } else if (i % 977 == 5) {
                log += "  *** Could not copy /home/anna/locked-" + n + ".db: permission denied\r\n";
                lastError = i;
                firstError = firstError ? firstError : i;
            } else if (i == 649990) {
                log += "17.05.2024 10:00:01 - 01: /home/anna/unique-needle.txt => /media/b/\r\n";
            } else {
                log += "17.05.2024 10:00:01 - 01: /home/anna/Dokumente/file-" + n + ".odt => /media/b/\r\n";
            }
        }
        QCOMPARE(firstSection, 2);
        QCOMPARE(lastError, 649710);
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("large.log"), log), 0, TShowTextDialog::sbAll, 0, 120000));
        // The file now holds the data, so the buffer is freed before the checks.
        log.clear();
        // The trailing line break adds an empty last line, giving 650001.
        QCOMPARE(d.lineCount(), kLines + 1);
        QCOMPARE(d.currentLine(), kLines + 1);
        QCOMPARE(d.positionText(), QStringLiteral(" Line: 650001 of 650001"));

        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        QCOMPARE(d.currentLine(), lastError);
        child<QToolButton>(&d, QStringLiteral("bbPrevSection"))->click();
        QCOMPARE(d.currentLine(), lastSection);
        QCOMPARE(memo(d)->firstVisibleLine(), lastSection - 1); // shown at the top
        child<QToolButton>(&d, QStringLiteral("bbNextSection"))->click();
        QCOMPARE(d.currentLine(), kLines + 1);
        QCOMPARE(d.messageText(), QStringLiteral("No further sections!"));

        memo(d)->moveToStart();
        child<QToolButton>(&d, QStringLiteral("bbNextSection"))->click();
        QCOMPARE(d.currentLine(), firstSection);
        child<QToolButton>(&d, QStringLiteral("bbNextError"))->click();
        QCOMPARE(d.currentLine(), firstError);
        QCOMPARE(d.positionText(), QStringLiteral(" Line: %1 of 650001").arg(firstError));
        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        QCOMPARE(d.currentLine(), 1);
        QCOMPARE(d.messageText(), QStringLiteral("No further errors!"));

        // The hit is selected, and repeating the search from it finds nothing more. Search ignores
        // case by default, so "Unique-Needle" is found backward from the end but not with
        // FindCaseSensitively. FindWholeWords accepts the hyphenated "locked-649710" as a whole.
        QVERIFY(d.findText(QStringLiteral("unique-needle")));
        QCOMPARE(d.currentLine(), 649990);
        QCOMPARE(memo(d)->selectedText(), QStringLiteral("unique-needle"));
        QVERIFY(!d.findText(QStringLiteral("unique-needle")));
        memo(d)->moveToEnd();
        QVERIFY(d.findText(QStringLiteral("Unique-Needle"), int(QTextDocument::FindBackward)));
        QCOMPARE(d.currentLine(), 649990);
        memo(d)->moveToStart();
        QVERIFY(!d.findText(QStringLiteral("Unique-Needle"), int(QTextDocument::FindCaseSensitively)));
        QVERIFY(d.findText(QStringLiteral("locked-649710"), int(QTextDocument::FindWholeWords)));
        QCOMPARE(d.currentLine(), 649710);
    }

    void searchHonoursWholeWords()
    {
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("words.log"), "copied\ncopy one\nrecopy\ncopy\n"), 1));
        QVERIFY(d.findText(QStringLiteral("copy"), int(QTextDocument::FindWholeWords)));
        QCOMPARE(d.currentLine(), 2);
        QVERIFY(d.findText(QStringLiteral("copy"), int(QTextDocument::FindWholeWords)));
        QCOMPARE(d.currentLine(), 4);
        QVERIFY(!d.findText(QStringLiteral("copy"), int(QTextDocument::FindWholeWords)));
        QVERIFY(d.findText(QStringLiteral("copy"),
                           int(QTextDocument::FindWholeWords | QTextDocument::FindBackward)));
        QCOMPARE(d.currentLine(), 2);
    }

    void keysMoveAndSelect()
    {
        TShowTextDialog d;
        QVERIFY(open(d, write(QStringLiteral("keys.log"), "first line\nsecond\nthird line\n"), 1));
        TextLinesView *view = memo(d);
        view->setFocus();
        // End puts the caret at column 10 of "first line". Down to "second", which is only 6 long,
        // gives column 6. A further Down returns to column 10 on "third line", so the wanted
        // column survives a shorter line.
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Down);
        // The column is kept where the line is long enough, else the line's end.
        QCOMPARE(view->caret(), (TextLinesView::Pos{1, 6}));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->caret(), (TextLinesView::Pos{2, 10}));
        QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("third line"));
        QCOMPARE(d.currentLine(), 3);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("first line\nsecond\nthird line"));
        // Select all includes the final line break, which Ctrl+Shift+Home from the end of the last
        // text line left out.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("first line\nsecond\nthird line\n"));
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first line\nsecond\nthird line\n"));
    }

    void mouseClickPlacesTheCaret()
    {
        TShowTextDialog d;
        const QByteArray digits = "0123456789";
        QVERIFY(open(d, write(QStringLiteral("click.log"), "short\n" + digits.repeated(11) + "\nend\n"), 1));
        TextLinesView *view = memo(d);
        const QFontMetricsF fm(view->font());
        const QString line = QString::fromLatin1(digits.repeated(11));
        // Just right of the left edge of column 100 in the second row, after the margin.
        const int x = qCeil(4 + fm.horizontalAdvance(line.left(100)) + 1);
        const int y = view->fontMetrics().lineSpacing() + 2;
        QVERIFY(x < view->viewport()->width());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(view->caret(), (TextLinesView::Pos{1, 100}));
        QCOMPARE(d.currentLine(), 2);
        // A shift click at x 2 on the third row extends the selection from column 100 to the start
        // of that row. That takes the last ten digits and the line break.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2 * y));
        QCOMPARE(view->selectedText(), QStringLiteral("0123456789\n"));
    }

    // A line of a million characters: the caret reaches its end, the view follows it, and a
    // click there lands on the characters drawn there.
    void handlesAVeryLongLine()
    {
        TShowTextDialog d;
        QByteArray line;
        // 100000 blocks of ten characters give a line of 1000000 characters, so column 1000000 is
        // its end.
        for (int i = 0; i < 100000; ++i)
            line += "abcdefghi" + QByteArray::number(i % 10);
        QVERIFY(open(d, write(QStringLiteral("long.log"), "first\n" + line + "\nlast"), 2));
        TextLinesView *view = memo(d);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->caret(), (TextLinesView::Pos{1, 1000000}));
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QVERIFY(!d.grab().isNull());
        const int y = view->fontMetrics().lineSpacing() * (1 - view->firstVisibleLine()) + 2;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() / 2, y));
        const TextLinesView::Pos clicked = view->caret();
        QCOMPARE(clicked.line, 1);
        // After End the view shows the line's tail, so a click in the middle of the viewport must
        // land among the last 10000 columns. Shift+Right then selects exactly the character of the
        // source line at that column.
        QVERIFY(clicked.column > 990000 && clicked.column < 1000000);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QString(QChar::fromLatin1(line.at(clicked.column))));
    }

    void deletingTheSelectionSavesTheFile_data()
    {
        QTest::addColumn<bool>("fromKey");
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("expected");
        // The selection from {1,0} to {2,0} drops the second line. The button path rewrites the
        // file in UTF-8, as the row name says; the key path keeps the bytes of the loaded
        // encoding.
        QTest::newRow("button saves utf-8") << false << QByteArray("keep \xE4\r\ndrop\r\nend\r\n")
                                            << QByteArray("\xEF\xBB\xBFkeep \xC3\xA4\r\nend\r\n");
        QTest::newRow("key keeps the encoding")
            << true << QByteArray("keep \xE4\r\ndrop\r\nend\r\n") << QByteArray("keep \xE4\r\nend\r\n");
    }
    void deletingTheSelectionSavesTheFile()
    {
        QFETCH(bool, fromKey);
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, expected);
        FakeDialogLayer fake;
        // Queued answer for the single confirmation that the deletion asks.
        fake.messageAnswers = {qv::DialogLayer::ResultYes};
        TShowTextDialog d;
        const QString path = write(QStringLiteral("del.log"), original);
        QVERIFY(open(d, path, 0, 0xFF, 1252));
        TextLinesView *view = memo(d);
        view->setSelection({1, 0}, {2, 0});
        if (fromKey)
            QTest::keyClick(view, Qt::Key_Delete);
        else
            child<QToolButton>(&d, QStringLiteral("bbDelete"))->click();
        QCOMPARE(fake.asked.size(), 1);
        QCOMPARE(fake.asked.first().text, QStringLiteral("Delete selected text?"));
        QCOMPARE(read(path), expected);
    }

    void deletingWithoutSelectionRemovesTheFile()
    {
        FakeDialogLayer fake;
        // Answers are used in order. On the first click, No keeps the file. On the second, Yes
        // removes it, empties the view and closes the dialog.
        fake.messageAnswers = {qv::DialogLayer::ResultNo, qv::DialogLayer::ResultYes};
        TShowTextDialog d;
        const QString path = write(QStringLiteral("gone.log"), sampleLog());
        QVERIFY(open(d, path));
        child<QToolButton>(&d, QStringLiteral("bbDelete"))->click();
        QVERIFY(QFile::exists(path)); // answered No
        child<QToolButton>(&d, QStringLiteral("bbDelete"))->click();
        QCOMPARE(fake.asked.last().text, QStringLiteral("Delete file \"") + path + QStringLiteral("\"?"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(memoText(d).isEmpty());
        QVERIFY(!d.isVisible());
    }

    void printsWithHeaderAndPageNumbers()
    {
        TShowTextDialog d;
        QByteArray log;
        for (int i = 1; i <= 120; ++i)
            log += "17.05.2024 10:00:01  copied /home/anna/file-" + QByteArray::number(i) + ".txt\n";
        const QString path = write(QStringLiteral("print.log"), log);
        QVERIFY(open(d, path));
        const QString pdf = m_tmp.filePath(QStringLiteral("print.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            // printTo returns the number of pages; 120 lines on A4 need at least two. The block
            // ends the writer, so the PDF is complete before it is converted.
            QVERIFY(d.printTo(&writer, false) >= 2);
        }
        QProcess p;
        // An external tool turns the PDF into text, with pages separated by form feeds.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QStringList pages =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages.at(1).contains(QStringLiteral("Page: 2")));
        QVERIFY(pages.at(0).contains(QStringLiteral("File: ") + path));
        QVERIFY(pages.at(0).trimmed().startsWith(QStringLiteral("Dirsentry")));

        // Only the selected lines.
        memo(d)->setSelection({4, 0}, {5, 0});
        const QString part = m_tmp.filePath(QStringLiteral("part.pdf"));
        {
            QPdfWriter writer(part);
            QCOMPARE(d.printTo(&writer, true), 1);
        }
        p.start(QStringLiteral("pdftotext"), {part, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("file-5.txt")));
        QVERIFY(text.contains(QStringLiteral("file-6.txt")));
        QVERIFY(!text.contains(QStringLiteral("file-7.txt")));
        QVERIFY(!text.contains(QStringLiteral("file-4.txt")));
    }

    // Run by bench/viewer_bench.sh only: how long the window stops answering while a big log loads.
    void benchLargeLog()
    {
        const QString log = qEnvironmentVariable("QV_VIEWER_BENCH_LOG");
        if (log.isEmpty())
            QSKIP("set QV_VIEWER_BENCH_LOG to a large log file");
        TShowTextDialog d;
        QElapsedTimer total;
        QElapsedTimer gap;
        qint64 longest = 0;
        qint64 longestCpu = 0;
        qint64 lastCpu = threadCpuMs();
        QTimer ticker;
        // A 5 ms timer measures the stall as the longest wall time between its ticks while loading
        // runs.
        ticker.setInterval(5);
        // Wall time between ticks, and the window thread's own work in that time: on a busy
        // machine the first grows with the load, the second does not.
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 wall = gap.restart();
            const qint64 cpu = threadCpuMs();
            if (wall > longest) {
                longest = wall;
                longestCpu = cpu - lastCpu;
            }
            lastCpu = cpu;
        });
        total.start();
        gap.start();
        ticker.start();
        // Allows two minutes for a large file to load.
        QVERIFY(open(d, log, 0, TShowTextDialog::sbAll, 0, 120000));
        const qint64 loaded = total.elapsed();
        // Scrolling to a far error and back must not stall either.
        child<QToolButton>(&d, QStringLiteral("bbPrevError"))->click();
        child<QToolButton>(&d, QStringLiteral("bbPrevSection"))->click();
        QTest::qWait(50);
        // The time since the last tick counts too, in case the final stall never ended with a
        // tick.
        longest = qMax(longest, gap.elapsed());
        ticker.stop();
        qInfo("viewer: %lld bytes, %d lines loaded in %lld ms; longest stall of the window %lld ms "
              "(%lld ms of it the window thread's own work)",
              QFileInfo(log).size(), d.lineCount(), loaded, longest, longestCpu);
    }

    void keepsViewSettingsInTheSettingsFile()
    {
        const QString iniName = m_tmp.filePath(QStringLiteral("Dirsentry.ini"));
        {
            // A prepared file with an unrelated entry, which must survive the viewer's writing.
            TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, true);
            ini.WriteString(QStringLiteral("Config"), QStringLiteral("Other"), QStringLiteral("kept"));
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("Top"), 40);
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("Left"), 60);
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("Height"), 420);
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("Width"), 700);
            ini.WriteString(QStringLiteral("View"), QStringLiteral("FontName"),
                            QStringLiteral("DejaVu Sans Mono"));
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("FontSize"), 12);
            // Style 1 is read back as bold; after the change to italic, the file holds style 2.
            ini.WriteInteger(QStringLiteral("View"), QStringLiteral("FontStyle"), 1);
            ini.Save();
        }
        {
            TShowTextDialog d;
            d.LoadViewSettings(iniName);
            QCOMPARE(d.geometry().size(), QSize(700, 420));
            QCOMPARE(d.textFont().pointSize(), 12);
            QVERIFY(d.textFont().bold());
            QVERIFY(open(d, write(QStringLiteral("v.log"), sampleLog())));
            // The stored geometry wins over the position passed to Execute.
            QCOMPARE(d.geometry().size(), QSize(700, 420)); // the stored place wins over the caller's
            QFont italic = d.textFont();
            italic.setBold(false);
            italic.setItalic(true);
            italic.setPointSize(9);
            d.setTextFont(italic);
            // Leaving the block destroys the dialog, which writes its size and font back to the
            // file.
            d.resize(640, 400);
        }
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
        QCOMPARE(ini.ReadInteger(QStringLiteral("View"), QStringLiteral("FontSize"), 0), 9);
        QCOMPARE(ini.ReadInteger(QStringLiteral("View"), QStringLiteral("FontStyle"), 0), 2);
        QCOMPARE(ini.ReadInteger(QStringLiteral("View"), QStringLiteral("Width"), 0), 640);
        QCOMPARE(ini.ReadInteger(QStringLiteral("View"), QStringLiteral("Height"), 0), 400);
        QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Other"), {}),
                 QStringLiteral("kept"));
    }

    void writesNoSettingsFileThatDoesNotExist()
    {
        const QString iniName = m_tmp.filePath(QStringLiteral("absent.ini"));
        {
            TShowTextDialog d;
            d.LoadViewSettings(iniName);
            QVERIFY(open(d, write(QStringLiteral("w.log"), sampleLog())));
        }
        // Loading from a file that does not exist must not create it when the dialog closes.
        QVERIFY(!QFile::exists(iniName));
    }

    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_showtextdialog writeScreenshot
    void writeScreenshot()
    {
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set QV_SCREENSHOT_DIR to write docs/screenshots/viewer.png");
        QByteArray log = "\xEF\xBB\xBF";
        const char *files[] = {"Dokumente/Angebot Meier.odt", "Dokumente/Rechnungen/2024-0117.pdf",
                               "Bilder/Urlaub/IMG_4711.jpg",  "Projekte/quorvane/notes.md",
                               "Dokumente/Steuer 2023.ods",   "Projekte/quorvane/src/main.cpp"};
        int n = 0;
        // Four passes of six copies each. Passes 1 and 3 add an error after the fourth copy, so
        // the picture shows both kinds of marked line.
        for (int pass = 0; pass < 4; ++pass) {
            const QByteArray hour = QByteArray::number(9 + pass).rightJustified(2, '0');
            log += "Quorvane - Dirsentry 6.1 - 17.05.2024 " + hour +
                   ":00:00 - Backup of 2 directories started\r\n";
            for (int i = 0; i < 6; ++i, ++n) {
                log += "17.05.2024 " + hour + ":00:" + QByteArray::number(2 + i * 3).rightJustified(2, '0') +
                       "  /home/anna/" + files[(n + pass) % 6] + " -> /media/anna/BACKUP/Drv?/home/anna/" +
                       files[(n + pass) % 6] + (i % 2 ? ".gz" : "") + "\r\n";
                if (pass % 2 == 1 && i == 3)
                    log += "  *** Could not copy "
                           "\"/home/anna/.thunderbird/k3f9.default/global-messages-db.sqlite\": "
                           "file is locked by another program\r\n";
            }
            log +=
                "17.05.2024 " + hour + ":00:21  6 files copied, 2 older versions kept (.bak-1, .bak-2)\r\n";
        }
        const QString path = write(QStringLiteral("Dirsentry 2024-05-17.log"), log);
        TShowTextDialog d;
        d.resize(1020, 560);
        QSignalSpy spy(&d, &TShowTextDialog::loaded);
        QVERIFY(d.Execute(QStringLiteral("Dirsentry 6.1"), path, QStringLiteral("Previous section"),
                          QStringLiteral("Next section"), QStringLiteral("Quorvane -"),
                          QStringLiteral("Previous error"), QStringLiteral("Next error"), kError,
                          QStringLiteral("Log files|*.log|all|*.*"), QPoint(), 0, stShow,
                          TShowTextDialog::sbAll));
        QVERIFY(spy.wait(10000));
        memo(d)->moveToStart();
        // goSection(true) and goError(true) move forward, here to the first section and the first
        // error. The scroll bar then leaves a few lines visible above the error.
        d.goSection(true);
        d.goError(true);
        memo(d)->verticalScrollBar()->setValue(d.currentLine() - 7);
        QTest::qWait(50);
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + QStringLiteral("/viewer.png")));
    }

    void speaksGerman()
    {
        // The locale folder must be set before switching language so the translations are found.
        // English is restored before the asserts, so a failure leaves English for later tests.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(QStringLiteral("de"));
        TShowTextDialog d;
        const bool opened = open(d, write(QStringLiteral("de.log"), sampleLog()));
        d.goError(true);
        const QString position = d.positionText();
        const QString message = d.messageText();
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QVERIFY(opened);
        QCOMPARE(position, QStringLiteral(" Zeile: 9 von 9"));
        QCOMPARE(message, QStringLiteral("Keine weiteren Fehler!"));
    }

    void convertsTheFileFilter()
    {
        // Text|pattern pairs become "text (patterns)" joined by ";;". "*.*" becomes "*", and ";"
        // between patterns becomes a space.
        QCOMPARE(TShowTextDialog::qtFilter(QStringLiteral("Log files|*.log|all|*.*")),
                 QStringLiteral("Log files (*.log);;all (*)"));
        QCOMPARE(TShowTextDialog::qtFilter(QStringLiteral("Texts|*.txt;*.log")),
                 QStringLiteral("Texts (*.txt *.log)"));
    }
};

QTEST_MAIN(TestShowTextDialog)
#include "tst_showtextdialog.moc"
