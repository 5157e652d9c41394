/*
 * Tests the single-choice item picker and the checkable list picker against the three-entry
 * kFolders list. Each modal run registers a whenModal action before calling the static pick
 * function. ItemPickerDialog::pick returns the chosen index, or -1 on cancel.
 * ListPickerDialog::pick and pickItems fill the caller's list of checked indexes or texts.
 */
#include "dialogdriver.h"
#include "dialogs/itempickerdialog.h"
#include "dialogs/listpickerdialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using qv::ItemPickerDialog;
using qv::ListPickerDialog;
using qvtest::child;

namespace {

QListWidget *list(QWidget *w)
{
    return child<QListWidget>(w, QStringLiteral("lbItems"));
}

// Clicks the centre of the row's rectangle in the viewport. With twice, a double click follows,
// which the tests use to accept without pressing OK.
void clickItem(QWidget *w, int row, bool twice = false)
{
    QListWidget *l = list(w);
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    if (twice)
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

const QStringList kFolders{u"/home/anna/Documents"_s, u"/home/anna/Pictures"_s, u"/srv/share"_s};

} // namespace

class TestPickerDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemPickerStartsOnTheFirstItem()
    {
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Source folder"));
            QCOMPARE(child<QLabel>(w, QStringLiteral("lbDescription"))->text(),
                     QStringLiteral("Choose one:"));
            // The first row is current on opening, so OK alone returns 0.
            QCOMPARE(list(w)->currentRow(), 0);
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QCOMPARE(ItemPickerDialog::pick(nullptr, qv::DialogPlacement::none(), QStringLiteral("Source folder"),
                                        QStringLiteral("Choose one:"), kFolders),
                 0);
    }

    void itemPickerReturnsTheClickedOrDoubleClickedItem()
    {
        qvtest::whenModal([](QWidget *w) {
            clickItem(w, 2);
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QCOMPARE(ItemPickerDialog::pick(nullptr, qv::DialogPlacement::none(), QString(), QString(), kFolders),
                 2);

        // There is no OK click here: the double click itself closes the dialog with row 1.
        qvtest::whenModal([](QWidget *w) { clickItem(w, 1, true); });
        QCOMPARE(ItemPickerDialog::pick(nullptr, qv::DialogPlacement::none(), QString(), QString(), kFolders),
                 1);
    }

    void itemPickerCancelAndEmptyListGiveMinusOne()
    {
        qvtest::whenModal([](QWidget *w) {
            // Cancel returns -1 even after a row has been clicked.
            clickItem(w, 2);
            child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
        });
        QCOMPARE(ItemPickerDialog::pick(nullptr, qv::DialogPlacement::none(), QString(), QString(), kFolders),
                 -1);

        ItemPickerDialog d;
        // With no items, OK is disabled and no row is current.
        d.setUp(QString(), QString(), {});
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnOk"))->isEnabled());
        QCOMPARE(d.currentIndex(), -1);
    }

    void listPickerReturnsCheckedItems()
    {
        ListPickerDialog::Options o;
        o.title = QStringLiteral("Profiles");
        o.prompt = QStringLiteral("Select the profiles:");
        // The list is read on opening and written back on OK. Index 1 starts checked, while 7 lies
        // beyond the three rows and checks none. After the clicks, only index 2 is returned.
        QList<int> checked{1, 7};
        qvtest::whenModal([](QWidget *w) {
            QListWidget *l = list(w);
            QCOMPARE(l->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(l->item(1)->checkState(), Qt::Checked);
            l->item(2)->setCheckState(Qt::Checked);
            l->item(1)->setCheckState(Qt::Unchecked);
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QVERIFY(ListPickerDialog::pick(nullptr, o, kFolders, checked));
        QCOMPARE(checked, (QList<int>{2}));

        qvtest::whenModal([](QWidget *w) {
            child<QPushButton>(w, QStringLiteral("btnAll"))->click();
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QVERIFY(ListPickerDialog::pick(nullptr, o, kFolders, checked));
        QCOMPARE(checked, (QList<int>{0, 1, 2}));

        // Cancel leaves the caller's list as it was, even after "none" was clicked in the dialog.
        qvtest::whenModal([](QWidget *w) {
            child<QPushButton>(w, QStringLiteral("btnNone"))->click();
            child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
        });
        QVERIFY(!ListPickerDialog::pick(nullptr, o, kFolders, checked));
        QCOMPARE(checked, (QList<int>{0, 1, 2}));
    }

    void listPickerByTextAndRequiringOne()
    {
        ListPickerDialog::Options o;
        // requireOne disables OK while no box is checked. The returned texts follow list order,
        // not the order of the clicks.
        o.requireOne = true;
        QStringList chosen{u"/srv/share"_s};
        qvtest::whenModal([](QWidget *w) {
            auto *ok = child<QPushButton>(w, QStringLiteral("btnOk"));
            QVERIFY(ok->isEnabled());
            child<QPushButton>(w, QStringLiteral("btnNone"))->click();
            QVERIFY(!ok->isEnabled());
            list(w)->item(0)->setCheckState(Qt::Checked);
            QVERIFY(ok->isEnabled());
            list(w)->item(2)->setCheckState(Qt::Checked);
            ok->click();
        });
        QVERIFY(ListPickerDialog::pickItems(nullptr, o, kFolders, chosen));
        QCOMPARE(chosen, (QStringList{u"/home/anna/Documents"_s, u"/srv/share"_s}));
    }
};

QTEST_MAIN(TestPickerDialogs)
#include "tst_pickerdialogs.moc"
