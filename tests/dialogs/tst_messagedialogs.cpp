/*
 * Tests the widget-based message and selection dialogs and WidgetDialogLayer, which shows the same
 * dialogs through qv::Dialogs(). Each test registers a whenModal callback before the blocking
 * call; the callback reads the dialog and answers it by a click on a button found by object name
 * or by a key, and the test then checks the returned result. MessageDialog::show takes a position,
 * a kind, a title, the text, a button set and the default result. SelectionDialog::select returns
 * the index of the chosen button, or -1 on Cancel, and reports an optional check box through a
 * bool pointer.
 */
#include "dialogdriver.h"
#include "dialogs/dialogplacement.h"
#include "dialogs/messagedialog.h"
#include "dialogs/selectiondialog.h"
#include "dialogs/widgetdialoglayer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using qv::DialogLayer;
using namespace qvtest;

class TestMessageDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Button sets and expected results are kept as int in the data columns and cast back in the
    // test.
    void answersWithTheClickedButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok") << int(DialogLayer::Ok) << "btnOk" << int(DialogLayer::ResultOk);
        QTest::newRow("yes") << int(DialogLayer::YesNo) << "btnYes" << int(DialogLayer::ResultYes);
        QTest::newRow("no") << int(DialogLayer::YesNo) << "btnNo" << int(DialogLayer::ResultNo);
        QTest::newRow("cancel of three") << int(DialogLayer::YesNoCancel) << "btnCancel"
                                         << int(DialogLayer::ResultCancel);
        QTest::newRow("retry") << int(DialogLayer::RetryCancel) << "btnRetry" << int(DialogLayer::ResultRetry);
        QTest::newRow("cancel of retry") << int(DialogLayer::RetryCancel) << "btnCancel"
                                         << int(DialogLayer::ResultCancel);
        QTest::newRow("ok of two") << int(DialogLayer::OkCancel) << "btnOk" << int(DialogLayer::ResultOk);
    }
    void answersWithTheClickedButton()
    {
        QFETCH(int, buttons);
        QFETCH(QString, click);
        QFETCH(int, expected);
        QString shownText;
        whenModal([&](QWidget *w) {
            shownText = static_cast<QMessageBox *>(w)->text();
            child<QAbstractButton>(w, click)->click();
        });
        // The text passed with CR LF line breaks is expected to reach the QMessageBox with plain
        // LF.
        const auto result = qv::MessageDialog::show(nullptr, QPoint(40, 30), DialogLayer::Confirmation,
                                                    QStringLiteral("Title"), QStringLiteral("Line 1\r\nLine 2"),
                                                    DialogLayer::Buttons(buttons), DialogLayer::ResultOk);
        QCOMPARE(int(result), expected);
        QCOMPARE(shownText, QStringLiteral("Line 1\nLine 2"));
    }

    // Escape picks the cautious answer whatever the default: No when there is no Cancel, Cancel
    // otherwise, although the default passed is ResultYes.
    void closingTakesTheCautiousAnswer_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes/no closes as no") << int(DialogLayer::YesNo) << int(DialogLayer::ResultNo);
        QTest::newRow("yes/no/cancel closes as cancel") << int(DialogLayer::YesNoCancel)
                                                        << int(DialogLayer::ResultCancel);
        QTest::newRow("retry closes as cancel") << int(DialogLayer::RetryCancel) << int(DialogLayer::ResultCancel);
    }
    void closingTakesTheCautiousAnswer()
    {
        QFETCH(int, buttons);
        QFETCH(int, expected);
        whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        const auto result = qv::MessageDialog::show(nullptr, qv::DialogPlacement::none(), DialogLayer::Warning,
                                                    {}, QStringLiteral("?"), DialogLayer::Buttons(buttons),
                                                    DialogLayer::ResultYes);
        QCOMPARE(int(result), expected);
    }

    // Passing false as the last argument makes Return answer no; without it Return answers yes.
    void enterTakesTheDefault()
    {
        whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        QCOMPARE(qv::MessageDialog::confirm(nullptr, qv::DialogPlacement::none(), QStringLiteral("Delete?"), {},
                                            false),
                 false);
        whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        QCOMPARE(qv::MessageDialog::confirm(nullptr, qv::DialogPlacement::none(), QStringLiteral("Delete?")), true);
    }

    // The given point becomes the dialog's top-left position, and error supplies the title
    // "Error".
    void appearsAtTheRememberedPosition()
    {
        QPoint shownAt;
        QString title;
        whenModal([&](QWidget *w) {
            shownAt = w->pos();
            title = w->windowTitle();
            child<QAbstractButton>(w, QStringLiteral("btnOk"))->click();
        });
        qv::MessageDialog::error(nullptr, QPoint(120, 80), QStringLiteral("Failed"));
        QCOMPARE(shownAt, QPoint(120, 80));
        QCOMPARE(title, QStringLiteral("Error"));
    }

    // A position 500 pixels past the bottom-right corner of the available area is pulled back so
    // the frame's top-left lies inside it, with the right edge allowed one pixel past
    // area.right().
    void staysOnTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect shown;
        whenModal([&](QWidget *w) {
            shown = w->frameGeometry();
            child<QAbstractButton>(w, QStringLiteral("btnOk"))->click();
        });
        qv::MessageDialog::information(nullptr, area.bottomRight() + QPoint(500, 500), QStringLiteral("Far away"));
        QVERIFY2(area.contains(shown.topLeft()), "top-left corner off the screen");
        QVERIFY2(shown.right() <= area.right() + 1, qPrintable(QStringLiteral("%1 > %2").arg(shown.right()).arg(area.right())));
    }

    // The check box is shown because box text was given; clicking btnSelect1 returns 1 and writes
    // the box state to checked.
    void selectionReturnsButtonAndBox()
    {
        QString label;
        bool boxVisible = false;
        whenModal([&](QWidget *w) {
            label = child<QLabel>(w, QStringLiteral("lbText"))->text();
            auto *box = child<QCheckBox>(w, QStringLiteral("cbSelect"));
            boxVisible = box->isVisible();
            box->setChecked(true);
            child<QAbstractButton>(w, QStringLiteral("btnSelect1"))->click();
        });
        bool checked = false;
        const int chosen = qv::SelectionDialog::select(
            nullptr, QPoint(10, 10), QStringLiteral("Restore"), QStringLiteral("Overwrite?"),
            {QStringLiteral("Other directory"), QStringLiteral("Continue")}, 1,
            QStringLiteral("Clear mail profile completely prior to restoring"), &checked);
        QCOMPARE(chosen, 1);
        QVERIFY(checked);
        QVERIFY(boxVisible);
        QCOMPARE(label, QStringLiteral("Overwrite?"));
    }

    // Cancel returns -1 and leaves checked as the caller set it, even though the box was cleared.
    void cancelledSelectionKeepsTheBoxState()
    {
        whenModal([](QWidget *w) {
            child<QCheckBox>(w, QStringLiteral("cbSelect"))->setChecked(false);
            child<QAbstractButton>(w, QStringLiteral("btnCancel"))->click();
        });
        bool checked = true;
        const int chosen = qv::SelectionDialog::select(nullptr, QPoint(10, 10), QStringLiteral("T"),
                                                       QStringLiteral("?"), {QStringLiteral("Continue")}, 0,
                                                       QStringLiteral("Box"), &checked);
        QCOMPARE(chosen, -1);
        QVERIFY(checked);
    }

    // Without box text the check box is hidden; Return picks the default index 1, and the dialog
    // holds one push button per choice plus Cancel.
    void selectionWithoutBoxHidesIt()
    {
        bool boxVisible = true;
        int buttons = 0;
        whenModal([&](QWidget *w) {
            boxVisible = child<QCheckBox>(w, QStringLiteral("cbSelect"))->isVisible();
            buttons = w->findChildren<QPushButton *>().size();
            QTest::keyClick(w, Qt::Key_Return);
        });
        const int chosen = qv::SelectionDialog::select(
            nullptr, QPoint(10, 10), QStringLiteral("Scheduled task"), QStringLiteral("Status"),
            {QStringLiteral("Run"), QStringLiteral("Edit"), QStringLiteral("Remove")}, 1);
        QCOMPARE(chosen, 1);
        QVERIFY(!boxVisible);
        QCOMPARE(buttons, 4); // three choices and Cancel
    }

    // install makes the layer the one qv::Dialogs() returns and hands back the same layer when
    // called again. Its setPosition applies to later dialogs, and message and select are answered
    // by the same widget dialogs as above.
    void widgetLayerAnswersTheLogic()
    {
        qv::WidgetDialogLayer *layer = qv::WidgetDialogLayer::install();
        QCOMPARE(qv::Dialogs(), layer);
        QCOMPARE(qv::WidgetDialogLayer::install(), layer);
        layer->setPosition(QPoint(200, 150));
        QPoint shownAt;
        whenModal([&](QWidget *w) {
            shownAt = w->pos();
            child<QAbstractButton>(w, QStringLiteral("btnNo"))->click();
        });
        QCOMPARE(qv::Dialogs()->message(DialogLayer::Confirmation, QStringLiteral("Save"),
                                        QStringLiteral("Save changed task?"), DialogLayer::YesNoCancel,
                                        DialogLayer::ResultYes),
                 DialogLayer::ResultNo);
        QCOMPARE(shownAt, QPoint(200, 150));

        whenModal([](QWidget *w) {
            child<QCheckBox>(w, QStringLiteral("cbSelect"))->setChecked(true);
            child<QAbstractButton>(w, QStringLiteral("btnSelect0"))->click();
        });
        bool checked = false;
        QCOMPARE(qv::Dialogs()->select(QStringLiteral("T"), QStringLiteral("?"), {QStringLiteral("Continue")}, 0,
                                       QStringLiteral("Clear"), &checked),
                 0);
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
