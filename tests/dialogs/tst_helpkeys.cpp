// F1 and F11 on windows: the hint of the focused control through the dialog layer, the
// help topic through the help opener.
#include "common/fakedialoglayer.h"
#include "dialogs/helpkeys.h"
#include "foundation/help.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

// Qt Test calls init before and cleanup after every test function below, so each test starts with
// an empty m_opened and a recording help opener.
class TestHelpKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void hintOf_data();
    void hintOf();
    void f11ShowsHintOfFocusedControl();
    void f11WithoutHintAsksNothing();
    void f1OpensTheWindowsTopic();
    void f1WithMissingPageSaysSo();
    void keysOfOtherWindowsAreLeftAlone();

private:
    // A window with a labelled edit, a button with a hint and a radio group.
    std::unique_ptr<QWidget> makeWindow(const QString &title);

    // Every URL handed to the help opener during the current test, oldest first; the F1 tests
    // check its size and file name.
    QList<QUrl> m_opened;
};

// The caller owns the window through the returned pointer; each control becomes its child once the
// layout adds it, so findChild can reach it by object name. edPlain has neither a buddy label nor
// a tooltip, and the radio carries its own tooltip while sitting in a captioned group.
std::unique_ptr<QWidget> TestHelpKeys::makeWindow(const QString &title)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    auto *label = new QLabel(QStringLiteral("&Name:"));
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edName"));
    // The buddy link is what lets edName's hint fall back to "Name:", the label text without its
    // '&'.
    label->setBuddy(edit);
    auto *plain = new QLineEdit;
    plain->setObjectName(QStringLiteral("edPlain"));
    auto *button = new QPushButton(QStringLiteral("Go"));
    button->setObjectName(QStringLiteral("btnGo"));
    button->setToolTip(QStringLiteral("Start the job"));
    auto *group = new QGroupBox(QStringLiteral("Action &after backup"));
    auto *radio = new QRadioButton(QStringLiteral("None"));
    radio->setObjectName(QStringLiteral("rbNone"));
    radio->setToolTip(QStringLiteral("Do nothing"));
    (new QVBoxLayout(group))->addWidget(radio);
    auto *layout = new QVBoxLayout(w.get());
    // The casts give the braced list one element type, QWidget *, so the range-for can deduce a
    // std::initializer_list.
    for (QWidget *c :
         {static_cast<QWidget *>(label), static_cast<QWidget *>(edit), static_cast<QWidget *>(plain),
          static_cast<QWidget *>(button), static_cast<QWidget *>(group)})
        layout->addWidget(c);
    return w;
}

// The recording opener always returns true, so any help failure a test sees comes from HelpKeys
// itself and not from the opener.
void TestHelpKeys::init()
{
    m_opened.clear();
    qv::SetHelpOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

// Setting an empty function drops the lambda, which captures this, so it cannot be reached once
// the test is over.
void TestHelpKeys::cleanup()
{
    qv::SetHelpOpener({});
}

// Each row names a control, an optional tooltip to set on it and the hint expected. The radio row
// expects the group caption even though makeWindow gives the radio the tooltip "Do nothing", and
// the edName rows show a tooltip set on the field beating its label.
void TestHelpKeys::hintOf_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("hint");
    QTest::newRow("hint of a button")
        << QStringLiteral("btnGo") << QString() << QStringLiteral("Start the job");
    QTest::newRow("label of a field") << QStringLiteral("edName") << QString() << QStringLiteral("Name:");
    QTest::newRow("own hint of a labelled field")
        << QStringLiteral("edName") << QStringLiteral("Your full name") << QStringLiteral("Your full name");
    QTest::newRow("caption of the radio group")
        << QStringLiteral("rbNone") << QString() << QStringLiteral("Action after backup");
    QTest::newRow("nothing to tell") << QStringLiteral("edPlain") << QString() << QString();
}

// The window is never shown, so hintOf is checked on hidden widgets; an empty tip leaves
// makeWindow's own tooltips in place.
void TestHelpKeys::hintOf()
{
    QFETCH(QString, control);
    QFETCH(QString, tip);
    QFETCH(QString, hint);
    auto w = makeWindow(QStringLiteral("Window"));
    auto *c = w->findChild<QWidget *>(control);
    QVERIFY(c);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    QCOMPARE(qv::HelpKeys::hintOf(c), hint);
}

// The window must be exposed before focus and key clicks take effect. The dialog layer is created
// only after focus is set, and its asked list records each message: F11 reports the focused
// control's hint with the window title as caption, swallows the key and leaves the help opener
// alone.
void TestHelpKeys::f11ShowsHintOfFocusedControl()
{
    auto w = makeWindow(QStringLiteral("Backup settings"));
    qv::HelpKeys::install(w.get(), QStringLiteral("qv-sched.html"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("edName"));
    edit->setFocus();
    qvtest::FakeDialogLayer dialogs;
    QTest::keyClick(edit, Qt::Key_F11);
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, QStringLiteral("Backup settings"));
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Name:"));
    QVERIFY(edit->text().isEmpty()); // the control never saw the key
    QVERIFY(m_opened.isEmpty());

    // Moving focus changes the hint: the second F11 reports the button's tooltip.
    auto *button = w->findChild<QPushButton *>(QStringLiteral("btnGo"));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F11);
    QCOMPARE(dialogs.asked.size(), 2);
    QCOMPARE(dialogs.asked.at(1).text, QStringLiteral("Start the job"));
}

// install accepts an empty topic; F11 on a control with nothing to tell shows no message at all.
void TestHelpKeys::f11WithoutHintAsksNothing()
{
    auto w = makeWindow(QStringLiteral("Window"));
    qv::HelpKeys::install(w.get(), QString());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *plain = w->findChild<QLineEdit *>(QStringLiteral("edPlain"));
    plain->setFocus();
    qvtest::FakeDialogLayer dialogs;
    QTest::keyClick(plain, Qt::Key_F11);
    QVERIFY(dialogs.asked.isEmpty());
}

// The topic's fragment survives: the opener gets a local file URL whose file name is the page and
// whose fragment is "tasks"; only the file name, not the directory, is compared.
void TestHelpKeys::f1OpensTheWindowsTopic()
{
    auto w = makeWindow(QStringLiteral("Window"));
    qv::HelpKeys::install(w.get(), QStringLiteral("qv-sched.html#tasks"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("edName"));
    edit->setFocus();
    qvtest::FakeDialogLayer dialogs;
    QTest::keyClick(edit, Qt::Key_F1);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(QFileInfo(m_opened.at(0).toLocalFile()).fileName(), QStringLiteral("qv-sched.html"));
    QCOMPARE(m_opened.at(0).fragment(), QStringLiteral("tasks"));
    QVERIFY(dialogs.asked.isEmpty());
}

// The opener is never called although it would have returned true, so the missing page is caught
// before opening and reported through the dialog layer instead.
void TestHelpKeys::f1WithMissingPageSaysSo()
{
    auto w = makeWindow(QStringLiteral("Window"));
    qv::HelpKeys::install(w.get(), QStringLiteral("no-such-page.html"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->findChild<QPushButton *>(QStringLiteral("btnGo"))->setFocus();
    qvtest::FakeDialogLayer dialogs;
    // Sending to focusWidget delivers the key where a real press would go.
    QTest::keyClick(w->focusWidget(), Qt::Key_F1);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Help is not available on this system!"));
}

// Keys are bound per window: F1 in the second window opens only its own topic, and the third
// window, never installed, ignores both F1 and F11, leaving no message and no further URL.
void TestHelpKeys::keysOfOtherWindowsAreLeftAlone()
{
    auto first = makeWindow(QStringLiteral("First"));
    auto second = makeWindow(QStringLiteral("Second"));
    qv::HelpKeys::install(first.get(), QStringLiteral("qv-qbox.html"));
    qv::HelpKeys::install(second.get(), QStringLiteral("qv-device.html"));
    auto third = makeWindow(QStringLiteral("Third")); // without the keys
    for (QWidget *w : {first.get(), second.get(), third.get()}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    auto *edit = second->findChild<QLineEdit *>(QStringLiteral("edName"));
    edit->setFocus();
    qvtest::FakeDialogLayer dialogs;
    QTest::keyClick(edit, Qt::Key_F1);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(QFileInfo(m_opened.at(0).toLocalFile()).fileName(), QStringLiteral("qv-device.html"));
    QTest::keyClick(third->findChild<QPushButton *>(QStringLiteral("btnGo")), Qt::Key_F11);
    QTest::keyClick(third->findChild<QPushButton *>(QStringLiteral("btnGo")), Qt::Key_F1);
    QVERIFY(dialogs.asked.isEmpty());
    QCOMPARE(m_opened.size(), 1);
}

QTEST_MAIN(TestHelpKeys)
#include "tst_helpkeys.moc"
