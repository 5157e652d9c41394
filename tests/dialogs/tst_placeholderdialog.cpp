/*
 * Tests the placeholder picker, which fills a tree with the placeholders of one page, grouped
 * under caption rows, and builds a result text from the current item. Real entries keep their
 * placeholder in the item's UserRole data while captions carry none, so the helpers find entries
 * through that data. Entries containing "#?" take a number from a spin box. That spin box is shown
 * only on pages offering such entries.
 */
#include "dialogdriver.h"
#include "dialogs/placeholderdialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

using namespace qvtest;

namespace {

// Walks the whole tree in display order and keeps only items with UserRole data, which drops the
// group captions.
QStringList entriesOf(TPlaceHolderDialog &d)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(&d, QStringLiteral("tvPlaceholders"))); *it; ++it)
        if (!(*it)->data(0, Qt::UserRole).toString().isEmpty())
            out.append((*it)->data(0, Qt::UserRole).toString());
    return out;
}

// Returns the first item whose UserRole data equals the name, or null when there is none.
QTreeWidgetItem *itemOf(TPlaceHolderDialog &d, const QString &name)
{
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(&d, QStringLiteral("tvPlaceholders"))); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == name)
            return *it;
    return nullptr;
}

} // namespace

class TestPlaceHolderDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesOfferTheirLists_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Each row gives a page, its number of choosable entries, and the first and last of them
        // in tree order. Captions are not counted.
        QTest::newRow("date and time") << int(TPlaceHolderDialog::ppDateTime) << 25 << "%date%"
                                       << "%mode%";
        QTest::newRow("file path") << int(TPlaceHolderDialog::ppPath) << 11 << "%perspath%"
                                   << "%computer%";
        QTest::newRow("mail subject") << int(TPlaceHolderDialog::ppMail) << 8 << "%taskname%"
                                      << "%computer%";
        QTest::newRow("system") << int(TPlaceHolderDialog::ppSystem) << 10 << "%appdata%"
                                << "%userprofile%";
        QTest::newRow("after backup") << int(TPlaceHolderDialog::ppExternalAfter) << 35 << "%date%"
                                      << "%status%";
        QTest::newRow("before backup") << int(TPlaceHolderDialog::ppExternalBefore) << 34 << "%date%"
                                       << "%logfile%";
        QTest::newRow("time") << int(TPlaceHolderDialog::ppTime) << 11 << "%time%"
                              << "%mode%";
        QTest::newRow("backup log") << int(TPlaceHolderDialog::ppBackupLog) << 10 << "%date%"
                                    << "%volume%";
        QTest::newRow("other logs") << int(TPlaceHolderDialog::ppOtherLogs) << 7 << "%date%"
                                    << "%computername%";
        QTest::newRow("devices") << int(TPlaceHolderDialog::ppDevice) << 13 << "%device%"
                                 << "%year%";
    }
    void pagesOfferTheirLists()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TPlaceHolderDialog d;
        d.setUp(TPlaceHolderDialog::TPlaceHolderPage(page));
        const QStringList entries = entriesOf(d);
        QCOMPARE(entries.size(), count);
        QCOMPARE(entries.first(), first);
        QCOMPARE(entries.last(), last);
        QCOMPARE(d.windowTitle(), QStringLiteral("Insert placeholder"));
    }

    void mailPageNamesTheAction()
    {
        TPlaceHolderDialog d;
        // The second argument names the action in the title label.
        d.setUp(TPlaceHolderDialog::ppMail, QStringLiteral("Backup mail data"));
        QCOMPARE(child<QLabel>(&d, QStringLiteral("lbTitle"))->text(), QStringLiteral("Placeholder for Backup mail data"));
    }

    void alternatingEntriesTakeTheCount()
    {
        TPlaceHolderDialog d;
        d.setUp(TPlaceHolderDialog::ppTime);
        auto *count = child<QSpinBox>(&d, QStringLiteral("nfCount"));
        QVERIFY(count->isVisibleTo(&d));
        // The count ranges 2..99 and starts at 2, so choosing "%w#?%" gives "%w#2%". Setting 14
        // rewrites both the result and the edit field to "%w#14%". An entry without "#?" ignores
        // the count.
        QCOMPARE(count->minimum(), 2);
        QCOMPARE(count->maximum(), 99);
        QCOMPARE(count->value(), 2);
        auto *tree = child<QTreeWidget>(&d, QStringLiteral("tvPlaceholders"));
        tree->setCurrentItem(itemOf(d, QStringLiteral("%w#?%")));
        QCOMPARE(d.result(), QStringLiteral("%w#2%"));
        count->setValue(14);
        QCOMPARE(d.result(), QStringLiteral("%w#14%"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("edResult"))->text(), QStringLiteral("%w#14%"));
        tree->setCurrentItem(itemOf(d, QStringLiteral("%hour%")));
        QCOMPARE(d.result(), QStringLiteral("%hour%"));

        TPlaceHolderDialog plain;
        plain.setUp(TPlaceHolderDialog::ppPath);
        // The path page has no counted entry, so its spin box stays hidden.
        QVERIFY(!child<QSpinBox>(&plain, QStringLiteral("nfCount"))->isVisibleTo(&plain));
    }

    void executeReturnsTheChoiceOrNothing()
    {
        TPlaceHolderDialog d;
        // The widget passed in is d itself, so itemOf can search d while it runs modally.
        whenModal([&](QWidget *w) {
            auto *tree = child<QTreeWidget>(w, QStringLiteral("tvPlaceholders"));
            tree->setCurrentItem(itemOf(d, QStringLiteral("%device%")));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QCOMPARE(d.Execute(TPlaceHolderDialog::ppDevice), QStringLiteral("%device%"));
        whenModal([](QWidget *w) { child<QPushButton>(w, QStringLiteral("btnCancel"))->click(); });
        // Cancel yields an empty string, not the entry chosen in the earlier run.
        QCOMPARE(d.Execute(TPlaceHolderDialog::ppDevice), QString());
    }

    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_placeholderdialog writeScreenshot
    void writeScreenshot()
    {
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        // Skipped unless the variable is set, so a normal run writes no file.
        if (dir.isEmpty())
            QSKIP("set QV_SCREENSHOT_DIR to write docs/screenshots/placeholder-picker.png");
        TPlaceHolderDialog d;
        d.setUp(TPlaceHolderDialog::ppDateTime);
        d.resize(600, 580);
        d.show();
        auto *tree = child<QTreeWidget>(&d, QStringLiteral("tvPlaceholders"));
        tree->setCurrentItem(itemOf(d, QStringLiteral("%w#?%")));
        child<QSpinBox>(&d, QStringLiteral("nfCount"))->setValue(4);
        tree->scrollToItem(itemOf(d, QStringLiteral("%date%")));
        // The short wait lets the scroll and count changes be painted before grab.
        QTest::qWait(50);
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + QStringLiteral("/placeholder-picker.png")));
    }

    void groupCaptionsAreNotChosen()
    {
        TPlaceHolderDialog d;
        d.setUp(TPlaceHolderDialog::ppExternalAfter);
        auto *tree = child<QTreeWidget>(&d, QStringLiteral("tvPlaceholders"));
        // Top-level item 0 is a group caption; making it current gives an empty result.
        tree->setCurrentItem(tree->topLevelItem(0)); // "Date and time"
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Date and time"));
        QCOMPARE(d.result(), QString());
    }
};

QTEST_MAIN(TestPlaceHolderDialog)
#include "tst_placeholderdialog.moc"
