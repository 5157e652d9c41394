/*
 * Tests InputDialog, which asks for one line of text. Most tests register a callback with
 * qvtest::whenModal before the blocking getText call; the callback receives the dialog, checks its
 * widgets by object name and answers it. getText returns whether the dialog was accepted and
 * writes the text back only then; with a history attached, a combo box replaces the line edit.
 */
#include "dialogdriver.h"
#include "dialogs/historycombobox.h"
#include "dialogs/historylist.h"
#include "dialogs/inputdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using qv::InputDialog;
using qvtest::child;

class TestInputDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Return accepts, so getText yields true and the reference now holds the typed text.
    void returnsTheTypedText()
    {
        QString text = QStringLiteral("old");
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Rename"));
            QCOMPARE(child<QLabel>(w, QStringLiteral("lbPrompt"))->text(), QStringLiteral("New name:"));
            auto *edit = child<QLineEdit>(w, QStringLiteral("edInput"));
            QCOMPARE(edit->text(), QStringLiteral("old"));
            // The old text is selected, so typing replaces it.
            edit->insert(QStringLiteral("Grüße"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(InputDialog::getText(nullptr, QStringLiteral("Rename"), QStringLiteral("New name:"), text));
        QCOMPARE(text, QStringLiteral("Grüße"));
    }

    // Escape rejects, so getText returns false and "old" survives the typing.
    void cancelKeepsTheText()
    {
        QString text = QStringLiteral("old");
        qvtest::whenModal([](QWidget *w) {
            QTest::keyClicks(child<QLineEdit>(w, QStringLiteral("edInput")), QStringLiteral("new"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!InputDialog::getText(nullptr, QStringLiteral("T"), QStringLiteral("P"), text));
        QCOMPARE(text, QStringLiteral("old"));
    }

    // With allowEmpty off, OK stays disabled for empty and whitespace-only text, and even a direct
    // accept() leaves the dialog visible, so the refusal does not rest on the button state alone.
    void blankTextRefusedWhenNotAllowed()
    {
        InputDialog d;
        InputDialog::Options o;
        o.allowEmpty = false;
        d.setUp(o, QString());
        auto *ok = child<QPushButton>(&d, QStringLiteral("btnOk"));
        QVERIFY(!ok->isEnabled());
        child<QLineEdit>(&d, QStringLiteral("edInput"))->setText(QStringLiteral("  "));
        QVERIFY(!ok->isEnabled());
        d.show();
        d.accept();
        QVERIFY(d.isVisible());
        child<QLineEdit>(&d, QStringLiteral("edInput"))->setText(QStringLiteral("x"));
        QVERIFY(ok->isEnabled());
    }

    // Accepting "Monthly" puts it on top of the history and the cap of 3 drops "Old"; "Weekly",
    // only picked and then overwritten, keeps its place rather than moving up.
    void historyOffersRecentTextsAndTakesTheNewOne()
    {
        qv::HistoryList history(3);
        history.setItems({u"Backup of %date%"_s, u"Weekly"_s, u"Old"_s});
        qv::InputDialog::Options o;
        o.title = QStringLiteral("Subject");
        o.history = &history;
        QString text;
        qvtest::whenModal([](QWidget *w) {
            auto *combo = child<qv::HistoryComboBox>(w, QStringLiteral("cbInput"));
            QVERIFY(combo->isVisible());
            QVERIFY(!child<QLineEdit>(w, QStringLiteral("edInput"))->isVisible());
            QCOMPARE(combo->count(), 3);
            combo->setCurrentIndex(1);
            QCOMPARE(combo->currentText(), QStringLiteral("Weekly"));
            combo->setEditText(QStringLiteral("Monthly"));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        QVERIFY(InputDialog::getText(nullptr, o, text));
        QCOMPARE(text, QStringLiteral("Monthly"));
        QCOMPARE(history.items(), (QStringList{u"Monthly"_s, u"Backup of %date%"_s, u"Weekly"_s}));
    }
};

QTEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
