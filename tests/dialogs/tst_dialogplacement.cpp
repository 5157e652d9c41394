/*
 * Checks that DialogPlacement::fitInto moves a frame into a work area, keeping the frame's size
 * where it fits and cutting it to the area where it does not. Every result must also lie inside
 * the area.
 */
#include "dialogs/dialogplacement.h"

#include <QtTest>

class TestDialogPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitInto_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // The work area is 1920 x 1040 with a panel of 40 pixels at the top.
        QTest::newRow("inside stays") << QRect(100, 200, 800, 600) << QRect(100, 200, 800, 600);
        QTest::newRow("title bar above the area") << QRect(100, -30, 800, 600) << QRect(100, 40, 800, 600);
        QTest::newRow("under the panel") << QRect(100, 10, 800, 600) << QRect(100, 40, 800, 600);
        // The right edge 1500+800=2300 passes 1920, so x becomes 1920-800=1120.
        QTest::newRow("off to the right") << QRect(1500, 200, 800, 600) << QRect(1120, 200, 800, 600);
        // The area's bottom is 40+1040=1080, so y becomes 1080-600=480.
        QTest::newRow("below") << QRect(100, 900, 800, 600) << QRect(100, 480, 800, 600);
        QTest::newRow("wider than the area") << QRect(300, 100, 2500, 600) << QRect(0, 100, 1920, 600);
        QTest::newRow("higher than the area") << QRect(300, 100, 800, 1500) << QRect(300, 40, 800, 1040);
        // Both axes are corrected: x rises to the left edge 0, and y drops to 480 as in the row
        // above.
        QTest::newRow("far away") << QRect(-5000, 9000, 800, 600) << QRect(0, 480, 800, 600);
    }
    void fitInto()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        const QRect area(0, 40, 1920, 1040);
        const QRect fitted = qv::DialogPlacement::fitInto(frame, area);
        QCOMPARE(fitted, expected);
        // The containment check holds every row to the area, whatever the expected rectangle says.
        QVERIFY(area.contains(fitted));
    }
};

QTEST_GUILESS_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
