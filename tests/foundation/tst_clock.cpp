/*
 * Checks that FixedClockForTesting makes qv::Now return its fixed time only while the object is in
 * scope.
 */
#include "foundation/clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedTimeIsReturnedAndReleased()
    {
        const QDateTime fixed(QDate(2021, 1, 3), QTime(23, 59, 58));
        {
            qv::FixedClockForTesting clock(fixed);
            QCOMPARE(qv::Now(), fixed);
        }
        // Back on the real clock.
        QVERIFY(qAbs(qv::Now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
