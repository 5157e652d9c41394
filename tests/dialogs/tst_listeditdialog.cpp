/*
 * Tests ListEditDialog, which edits a list of strings through an entry field, a list box and Add,
 * Change, Remove, Up, Down, Default, OK and Cancel buttons. The helpers find widgets by object
 * name and act as a user would. edit returns true on OK and writes the edited list back, and on
 * Cancel returns false and leaves the list alone.
 */
#include "dialogdriver.h"
#include "dialogs/listeditdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using qv::ListEditDialog;
using qvtest::child;

namespace {

// Failing on a disabled button catches a click that would otherwise do nothing; the button name is
// the failure message.
void click(QWidget *w, const char *name)
{
    auto *b = child<QPushButton>(w, QString::fromLatin1(name));
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// Clearing and then typing key by key lets the dialog react to each change as it would to a user.
void enter(QWidget *w, const QString &text)
{
    auto *edit = child<QLineEdit>(w, QStringLiteral("edItem"));
    edit->clear();
    QTest::keyClicks(edit, text);
}

void select(QWidget *w, int row)
{
    child<QListWidget>(w, QStringLiteral("lbItems"))->setCurrentRow(row);
}

// Giving defaults makes the Default button available, and itemLabel is shown with a colon added.
ListEditDialog::Options typesOptions()
{
    ListEditDialog::Options o;
    o.title = QStringLiteral("File types not to compress");
    o.itemLabel = QStringLiteral("Type");
    o.defaults = {u"zip"_s, u"gz"_s, u"7z"_s};
    return o;
}

} // namespace

class TestListEditDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Trace from jpg, png, mp3: Add with png selected inserts webp below it (jpg, png, webp, mp3);
    // Change turns mp3 into mp4; Remove drops jpg (png, webp, mp4); two Up clicks lift mp4 from
    // row 2 to row 0, giving mp4, png, webp.
    void editsAndReturnsTheList()
    {
        QStringList items{u"jpg"_s, u"png"_s, u"mp3"_s};
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("File types not to compress"));
            QCOMPARE(child<QLabel>(w, QStringLiteral("lbItem"))->text(), QStringLiteral("Type:"));
            select(w, 1); // png
            QCOMPARE(child<QLineEdit>(w, QStringLiteral("edItem"))->text(), QStringLiteral("png"));
            enter(w, QStringLiteral("webp"));
            click(w, "btnAdd"); // below png
            enter(w, QStringLiteral("mp4"));
            // Selecting a row copies its text into the field, as checked above, which is why mp4
            // is typed again after it.
            select(w, 3); // mp3
            enter(w, QStringLiteral("mp4"));
            click(w, "btnChange");
            select(w, 0);
            click(w, "btnRemove"); // jpg
            select(w, 2);          // mp4
            click(w, "btnUp");
            click(w, "btnUp");
            click(w, "btnOk");
        });
        QVERIFY(ListEditDialog::edit(nullptr, typesOptions(), items));
        QCOMPARE(items, (QStringList{u"mp4"_s, u"png"_s, u"webp"_s}));
    }

    // Default brings back the defaults in their given order.
    void defaultRestoresTheDefaults()
    {
        QStringList items{u"a"_s};
        qvtest::whenModal([](QWidget *w) {
            click(w, "btnDefault");
            click(w, "btnOk");
        });
        QVERIFY(ListEditDialog::edit(nullptr, typesOptions(), items));
        QCOMPARE(items, (QStringList{u"zip"_s, u"gz"_s, u"7z"_s}));
    }

    // Cancel returns false, and the caller's list still holds the item removed inside the dialog.
    void cancelKeepsTheList()
    {
        QStringList items{u"a"_s, u"b"_s};
        qvtest::whenModal([](QWidget *w) {
            click(w, "btnRemove");
            click(w, "btnCancel");
        });
        QVERIFY(!ListEditDialog::edit(nullptr, typesOptions(), items));
        QCOMPARE(items, (QStringList{u"a"_s, u"b"_s}));
    }

    // Without defaults the Default button is hidden. Blank text disables Add and Change, and an
    // exact duplicate disables Add.
    void refusesEmptyAndDuplicateEntries()
    {
        ListEditDialog d;
        ListEditDialog::Options o;
        o.prompt = QStringLiteral("Filter expressions:");
        d.setUp(o, {u"*.tmp"_s, u"~*"_s});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        child<QLineEdit>(&d, QStringLiteral("edItem"))->setFocus();
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnDefault"))->isVisibleTo(&d));
        QCOMPARE(child<QLabel>(&d, QStringLiteral("lbPrompt"))->text(),
                 QStringLiteral("Filter expressions:"));
        enter(&d, QStringLiteral("   "));
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnAdd"))->isEnabled());
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnChange"))->isEnabled());
        enter(&d, QStringLiteral("~*"));
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnAdd"))->isEnabled());
        // Enter in the field adds, and the dialog stays open.
        enter(&d, QStringLiteral("*.bak"));
        QTest::keyClick(child<QLineEdit>(&d, QStringLiteral("edItem")), Qt::Key_Return);
        // The "*.bak" added by Return lands between the two existing items.
        QCOMPARE(d.items(), (QStringList{u"*.tmp"_s, u"*.bak"_s, u"~*"_s}));
        QVERIFY(d.isVisible());
        select(&d, 2);
        // Down is disabled on the last row.
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnDown"))->isEnabled());
    }
};

QTEST_MAIN(TestListEditDialog)
#include "tst_listeditdialog.moc"
