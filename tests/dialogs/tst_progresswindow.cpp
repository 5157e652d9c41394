/*
 * Tests the non-modal progress window: its text, the line list that appears with the first added
 * line, and progress clamped to the range. It also tests the cancel flag, which the Cancel button,
 * Escape and the window's close request each set. The window stays open after cancelling until
 * finish is called. A work loop on the main thread calls keepResponsive, which handles pending
 * events and returns false once cancelled.
 */
#include "dialogs/progresswindow.h"

#include <QApplication>
#include <QWindow>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

using qv::ProgressWindow;

namespace {

// Unlike the shared helper, this aborts the whole run with qFatal when a control is missing.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTextLinesAndProgress()
    {
        ProgressWindow w;
        w.start(QStringLiteral("Checking mail settings"), QStringLiteral("Sending mail"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.isModal());
        QCOMPARE(w.windowTitle(), QStringLiteral("Checking mail settings"));
        QCOMPARE(child<QLabel>(w, "lbText")->text(), QStringLiteral("Sending mail"));
        QVERIFY(!child<QPlainTextEdit>(w, "edLines")->isVisible());
        w.addLine(QStringLiteral("Phone/Internal storage"));
        w.addLine(QStringLiteral("Phone/SD card"));
        QVERIFY(child<QPlainTextEdit>(w, "edLines")->isVisible());
        QCOMPARE(w.lines(), (QStringList{u"Phone/Internal storage"_s, u"Phone/SD card"_s}));
        w.setRange(0, 40);
        w.setProgress(10);
        QCOMPARE(child<QProgressBar>(w, "pbProgress")->value(), 10);
        w.setProgress(99);
        // Progress is clamped to the range: 99 in 0..40 reads back as 40.
        QCOMPARE(w.progress(), 40);
        QVERIFY(!w.cancelled());
    }

    // The work loop runs on the main thread; a click arriving through the event queue
    // while it runs must reach the window and stop the loop.
    void cancelReachesAPollingLoop()
    {
        ProgressWindow w;
        QSignalSpy requested(&w, &ProgressWindow::cancelRequested);
        w.start(QStringLiteral("Reading device"));
        w.setRange(0, 0);
        // The zero-delay timer only queues the click, so it can arrive only while keepResponsive
        // handles events inside the loop below.
        QTimer::singleShot(0, &w, [&w] {
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        int steps = 0;
        // The 100000-step bound, at least about ten seconds at 100 µs a step, stops a hang if the
        // cancel never arrives. The check after the loop shows that the loop ended well before the
        // bound.
        while (w.keepResponsive() && steps < 100000) {
            ++steps;
            QThread::usleep(100);
        }
        QVERIFY(w.cancelled());
        QVERIFY(steps < 100000);
        QCOMPARE(requested.size(), 1);
        QVERIFY(!child<QPushButton>(w, "btnCancel")->isEnabled());
        // Still shown until the caller has finished.
        QVERIFY(w.isVisible());
        // close() is refused while the caller's work runs; only finish hides the window.
        w.close();
        QVERIFY(w.isVisible());
        w.finish();
        QVERIFY(!w.isVisible());
    }

    void escapeAndClosingAskToCancel()
    {
        ProgressWindow w;
        w.start(QStringLiteral("Copy"));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.cancelled());
        QVERIFY(w.isVisible());

        // Cancelling disabled the button, so it is re-enabled here to test the close request on
        // its own.
        w.resetCancelled();
        child<QPushButton>(w, "btnCancel")->setEnabled(true);
        QVERIFY(w.windowHandle());
        w.windowHandle()->close(); // as the window manager's close button does
        QVERIFY(w.cancelled());
        QVERIFY(w.isVisible());
    }

    void withoutCancelButtonNothingCancels()
    {
        ProgressWindow w;
        w.setCancelVisible(false);
        w.start(QStringLiteral("Sending"));
        QVERIFY(!child<QPushButton>(w, "btnCancel")->isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        // With the button hidden, neither Escape nor cancel() sets the flag, and keepResponsive
        // keeps returning true.
        w.cancel();
        QVERIFY(!w.cancelled());
        QVERIFY(w.keepResponsive());
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
