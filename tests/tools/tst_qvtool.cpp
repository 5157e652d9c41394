/*
 * Runs qvtool with --help, expecting exit 0 and "version" listed, and with an unknown command,
 * expecting exit 2 and a message on stderr.
 */
#include "common/testutil.h"

#include <QtTest>

// The toolbox's own surface: help, unknown commands.
class TestQvtool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpListsCommands()
    {
        const auto r = qvtest::qvtool({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("version"));
    }
    void unknownCommandIsAnError()
    {
        const auto r = qvtest::qvtool({QStringLiteral("no-such-command")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("unknown command"));
    }
};

QTEST_GUILESS_MAIN(TestQvtool)
#include "tst_qvtool.moc"
