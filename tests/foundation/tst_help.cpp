/*
 * Tests that ShowHelp opens help pages as local file URLs, carrying a fragment when the topic
 * names an anchor, and that on failure it shows one translated message through FakeDialogLayer.
 * init installs an opener that only records each URL and returns m_openerWorks, so no browser is
 * started; cleanup removes it again. The topic rows cover the start page, page-only topics and
 * page#anchor topics, and the pages must exist in the installed help folder. The failure rows
 * cover a missing page, an opener that refuses, and a German translation.
 */
#include "common/fakedialoglayer.h"
#include "foundation/help.h"
#include "foundation/translate.h"

#include <QtTest>

class TestHelp : public QObject {
    Q_OBJECT
private:
    QList<QUrl> m_opened;
    // Read by the opener on each call; failureShowsMessage sets it per row, and init resets it to
    // true.
    bool m_openerWorks = true;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        m_openerWorks = true;
        // The lambda captures this, so it must be removed in cleanup before the test object goes
        // away.
        qv::SetHelpOpener([this](const QUrl &url) {
            m_opened.append(url);
            return m_openerWorks;
        });
    }
    void cleanup() { qv::SetHelpOpener({}); }

    void opensTopics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        // An empty topic opens the start page, index.html, with no fragment.
        QTest::newRow("start page") << QString() << QStringLiteral("index.html") << QString();
        QTest::newRow("Quillbox") << QStringLiteral("qv-qbox.html") << QStringLiteral("qv-qbox.html")
                                  << QString();
        QTest::newRow("mail settings") << QStringLiteral("qv-options.html#mail")
                                       << QStringLiteral("qv-options.html") << QStringLiteral("mail");
        QTest::newRow("wizard") << QStringLiteral("qv-sched.html") << QStringLiteral("qv-sched.html")
                                << QString();
        QTest::newRow("task list") << QStringLiteral("qv-sched.html#tasks") << QStringLiteral("qv-sched.html")
                                   << QStringLiteral("tasks");
        QTest::newRow("shortcut") << QStringLiteral("qv-dlink.html") << QStringLiteral("qv-dlink.html")
                                  << QString();
        QTest::newRow("watchdog") << QStringLiteral("qv-watchdog.html") << QStringLiteral("qv-watchdog.html")
                                  << QString();
        QTest::newRow("device") << QStringLiteral("qv-device.html") << QStringLiteral("qv-device.html")
                                << QString();
    }
    void opensTopics()
    {
        QFETCH(QString, topic);
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        qvtest::FakeDialogLayer dialogs;
        QVERIFY(qv::ShowHelp(topic));
        // A successful open must not ask anything through the dialogs.
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        const QUrl url = m_opened.first();
        QVERIFY(url.isLocalFile());
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), page);
        QVERIFY(QFileInfo(url.toLocalFile()).isFile());
        QCOMPARE(url.fragment(), anchor);
        // Every page the programs name carries the anchor they jump to.
        if (!anchor.isEmpty()) {
            QFile f(url.toLocalFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The anchor must exist in the page as an id attribute, or the jump would land
            // nowhere.
            QVERIFY(f.readAll().contains("id=\"" + anchor.toUtf8() + "\""));
        }
    }

    void helpFileIsTheInstalledStartPage()
    {
        // The help file is the start page under the data folder's help folder, and the file must
        // really be installed there.
        QCOMPARE(qv::GetHelpFileName(), qv::DataFolder() + QStringLiteral("/help/index.html"));
        QVERIFY(QFileInfo::exists(qv::GetHelpFileName()));
    }

    void failureShowsMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<QString>("message");
        const QString english = QStringLiteral("Help is not available on this system!");
        const QString german = QStringLiteral("Die Hilfe ist auf diesem System nicht verfügbar!");
        // "missing page" fails before any opening; "no browser" fails because the opener returns
        // false.
        QTest::newRow("missing page")
            << QStringLiteral("en") << QStringLiteral("nope.html") << true << english;
        QTest::newRow("no browser") << QStringLiteral("en") << QStringLiteral("qv-qbox.html") << false
                                    << english;
        QTest::newRow("german") << QStringLiteral("de") << QStringLiteral("nope.html#x") << true << german;
    }
    void failureShowsMessage()
    {
        QFETCH(QString, language);
        QFETCH(QString, topic);
        QFETCH(bool, openerWorks);
        QFETCH(QString, message);
        // Sets the locale folder relative to QV_BIN_DIR before the language is switched, so the
        // German row can load its translation.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        m_openerWorks = openerWorks;
        qvtest::FakeDialogLayer dialogs;
        QVERIFY(!qv::ShowHelp(topic));
        // English is restored before the checks, so a failure cannot leave German in place for
        // later rows.
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QCOMPARE(dialogs.asked.size(), 1);
        // Exactly one message per failure, in the language that was active when ShowHelp ran.
        QCOMPARE(dialogs.asked.first().text, message);
    }
};

QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
