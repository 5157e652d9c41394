// The main window, status window and tray menu on the offscreen platform. With
// QV_SCREENSHOT_DIR set, the windows are also saved as pictures. The example folders live
// below a temporary folder, or below QV_SCREENSHOT_ROOT, so that the pictures can show the
// paths a user would see; run by hand in a private mount namespace:
//   unshare -Urm sh -c 'mount -t tmpfs tmpfs /home && QV_SCREENSHOT_ROOT=/
//       QV_SCREENSHOT_DIR=docs/screenshots QT_QPA_PLATFORM=offscreen build/tests/tst_mainform'
#include "dirsentry/dirsentrytray.h"
#include "dirsentry/mainform.h"
#include "dirsentry/selectlistitemdialog.h"
#include "dirsentry/showfilterdialog.h"
#include "tasks/monfilter.h"
#include "dirsentry/showinfodialog.h"
#include "common/fakedialoglayer.h"
#include "dialogs/itempickerdialog.h"
#include "foundation/help.h"
#include "fakecopier.h"
#include "fakes.h"
#include "taskfile.h"
#include "foundation/findengineprogram.h"
#include "dialogs/dialogdriver.h"
#include "foundation/localeformats.h"
#include "foundation/system/fakeprocesscontrol.h"
#include "foundation/translate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Keys = QMap<QString, QString>;

// Every slot shares one monitor built in initTestCase, and Qt Test runs the slots in the order
// they are declared here, not the order of their definitions. State carries over between them:
// windowShowsMonitoring starts monitoring and queues four changed files. trayMenuOrder, helpKeys
// and showFilesUsesListWindow run while monitoring is on. statusWindow stops it, and
// missingEngineIsReported asserts that. Slots that add entries or swap them out put the list back
// before they end.
class TestMainForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds three entries over fake watchers before any window exists; the form made here has no
    // engine path set, which missingEngineIsReported relies on.
    void initTestCase();
    // Starts monitoring, queues four changed files and leaves monitoring running for the slots
    // declared after it.
    void windowShowsMonitoring();
    void trayMenuOrder();
    void helpKeys();
    void showFilesUsesListWindow();
    void statusWindow();
    // Runs after statusWindow, once monitoring has been stopped; only the filter and
    // item-selection dialogs are exercised.
    void dialogsHaveHelpKeys();
    void missingEngineIsReported();
    void editTaskRunsEngine();
    // The data and test functions are paired by Qt Test's naming rule: each row of the _data
    // function runs the test function once.
    void addRefusesSameTaskAndDirectory_data();
    void addRefusesSameTaskAndDirectory();
    void addRefusesDuplicateFromDialog();
    void addRefusesTwentySixthEntry();
    void refusalsInGerman();
    void addStartFolder_data();
    void addStartFolder();
    void addExplainsMissingSources();
    void entryButtonsFollowSelection();
    void editErrorsAreExplained_data();
    void editErrorsAreExplained();
    void restoredWindowStaysOnScreen_data();
    void restoredWindowStaysOnScreen();
    void shownFromTrayShowsAnEntry();
    void timerHasItsName();
    void versionInfoShowsFileDate();

private:
    // A fresh window over the test's monitor, shown unless `show` is false.
    void newForm(const DirsentryStartup &startup, bool show = true);
    // Startup settings for the windows built by newForm; the user path points at the fake home's
    // Documents folder, which addStartFolder expects as its last fallback.
    DirsentryStartup startup() const;
    // Clicks "Add directory"; the task dialog answers with `task` (empty: cancel) and
    // reports the folder it opened in; the texts of the message boxes that follow are returned.
    QStringList addDirectory(const QString &task, QString *folder = nullptr);
    // Runs `action` and returns the texts of the message boxes it shows, closing each; file
    // dialogs go to `onFile`.
    QStringList messagesOf(const std::function<void()> &action,
                           const std::function<void(QFileDialog *)> &onFile = {});

    // Saves a picture only when QV_SCREENSHOT_DIR is set, so ordinary runs write nothing.
    void save(QWidget *w, const QString &name);
    void save(const QPixmap &p, const QString &name);

    QTemporaryDir m_tmp;
    // The fake home folder, either below m_tmp or below QV_SCREENSHOT_ROOT; every task and
    // directory path in the tests is built from it.
    QString m_home;
    // The one monitor under all windows; Entry(n) is 1-based, so Entry(1) is the entry shown as
    // "01", while list rows count from 0.
    std::unique_ptr<DirsentryMonitor> m_monitor;
    // Replaced by newForm and by editTaskRunsEngine, so later slots see the window most recently
    // built rather than the one from initTestCase.
    std::unique_ptr<TMainForm> m_form;
    // Plain pointers to the fake watchers in the order the factory made them; the monitor owns
    // them, so they are valid only while it keeps them.
    QList<FakeChangeSource *> m_sources;
};

// Inside this helper, a failed QVERIFY returns only from the helper, but it still marks the
// current test as failed.
void TestMainForm::save(const QPixmap &p, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(p.save(dir + QLatin1Char('/') + name));
}

// grab() renders the widget into a pixmap, so it also works on the offscreen platform without a
// real screen.
void TestMainForm::save(QWidget *w, const QString &name)
{
    save(w->grab(), name);
}

void TestMainForm::initTestCase()
{
    // Registers the compiled-in dirsentry resource collection before any window that might use it
    // is built.
    Q_INIT_RESOURCE(dirsentry);
    DirsentryMonitor::Services services;
    // Each call makes a fake watcher, keeps a plain pointer for the tests to fire events on, and
    // hands ownership to the monitor.
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    // The fake copier and fake probe keep the monitor from touching real backup targets.
    services.copier = std::make_shared<FakeCopier>();
    services.probe = std::make_shared<FakeProbe>();
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    // The ini file lives in the temporary folder, so no real user settings are read or written.
    m_monitor->SetIniName(m_tmp.filePath(QStringLiteral("Dirsentry.ini")));
    m_monitor->SetTaskReader(TaskReader(QStringLiteral("Drv?"), QStringLiteral("jpg,png,zip")));
    // With QV_SCREENSHOT_ROOT=/ the home becomes /home/alex, which gives the paths the pictures
    // should show.
    QString root = qEnvironmentVariable("QV_SCREENSHOT_ROOT");
    if (root.isEmpty())
        root = m_tmp.path();
    m_home = QDir::cleanPath(root + QStringLiteral("/home/alex"));
    // dirs and tasks are paired by index: directory i is monitored by task file i.
    const QStringList dirs{QStringLiteral("Documents"), QStringLiteral("Projects/website"), QStringLiteral("Pictures")};
    const QStringList tasks{QStringLiteral("Documents"), QStringLiteral("Website"), QStringLiteral("Pictures")};
    QDir().mkpath(m_home + QStringLiteral("/Documents/Quorvane"));
    for (int i = 0; i < dirs.size(); ++i) {
        const QString dir = m_home + QLatin1Char('/') + dirs.at(i);
        QDir().mkpath(dir);
        const QString task = m_home + QStringLiteral("/Documents/Quorvane/") + tasks.at(i) + QStringLiteral(".buj");
        Keys global;
        // Only the first task gets the compression keys; the other two get empty global sections.
        if (i == 0)
            global = {{QStringLiteral("Compress"), QStringLiteral("1")}, {QStringLiteral("CompressAsZip"), QStringLiteral("1")}};
        WriteTaskFile(task, {QStringLiteral("/media/alex/Backup/Dirsentry"), {dir}, global, {}});
        auto e = std::make_unique<TMonTask>(task, dir);
        // helpKeys later checks that the edBakCount spin box still shows this value of 2 after the
        // F11 help key.
        e->RetainBak = 2;
        // The third entry starts disabled, so its list row is unchecked and it is left out of the
        // status text.
        if (i == 2)
            e->MonStatus = mtDisabled;
        m_monitor->Entries().push_back(std::move(e));
    }
    // The countdown label reads "29 m" after one Tick(), which fits 1800 seconds less one, rounded
    // down: 1799 / 60 = 29.
    m_monitor->Config().interval = 1800;
    m_monitor->Config().catchUp = false; // the pending lists here are the tests' own
    DirsentryStartup startup;
    startup.progVersName = QStringLiteral("Dirsentry (Vers. 1.0.0)");
    startup.caption = QStringLiteral("File change monitoring with direct backup (Dirsentry - 64-bit 1.0.0)");
    // Built once here; slots that need other startup settings or a fresh window replace it through
    // newForm.
    m_form = std::make_unique<TMainForm>(m_monitor.get(), startup);
    // A fixed size keeps the main-window pictures the same from run to run.
    m_form->resize(760, 680);
}

void TestMainForm::windowShowsMonitoring()
{
    m_form->show();
    // Waiting for exposure before clicking; until then the widgets might not get the mouse events.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    // Rows carry a two-digit entry number followed by ": ".
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("01: ")));
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
    auto *start = m_form->findChild<QPushButton *>(QStringLiteral("bbStart"));
    QVERIFY(start);
    // Starting monitoring also renames the button: it then triggers an immediate backup.
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(m_monitor->Monitoring());
    QCOMPARE(start->text(), QStringLiteral("Start immediate backup"));
    // While monitoring, an entry cannot be removed.
    QVERIFY(!m_form->findChild<QPushButton *>(QStringLiteral("btnRemove"))->isEnabled());
    // Three changes on the first watcher and one on the second give the four pending files counted
    // below and listed by later slots.
    for (const char *name : {"report.odt", "notes.txt", "budget.xlsx"})
        m_sources.at(0)->fire(ChangeSource::Modified, QString::fromLatin1(name));
    m_sources.at(1)->fire(ChangeSource::Added, QStringLiteral("index.html"));
    // One second of monitor time processes the queued events and refreshes the labels.
    m_monitor->Tick();
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("laFiles"))->text(), QStringLiteral("4 files"));
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("laCountdown"))->text(), QStringLiteral("29 m"));
    // Enabled because files are pending.
    QVERIFY(start->isEnabled());
    // Lines as a pass of the morning would have left them.
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 01: %1/letter.odt => %2 (+2)")
                          .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(1)->DestDir));
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 02: %1/style.css => %2 (+1)")
                          .arg(m_monitor->Entry(2)->Dir, m_monitor->Entry(2)->DestDir));
    // Only checks that widgets with these object names exist; the picture taken below shows them.
    for (const char *name : {"cbPeriodic", "cbSysTray", "cbWriteLog"})
        QVERIFY(m_form->findChild<QCheckBox *>(QString::fromLatin1(name)));
    for (const char *name : {"btnAdd", "bbEdit", "bbFilter", "bbQuit", "bbStop", "bbCopy", "bbClear", "bbShowLog"})
        QVERIFY2(m_form->findChild<QPushButton *>(QString::fromLatin1(name)), name);
    // A selected row makes the saved picture show an entry's details.
    list->setCurrentRow(0);
    for (int t = 0; t < 420; ++t)
        m_monitor->Tick(); // seven minutes on, the dial shows its progress
    // Gives the event loop time to repaint before the grab.
    QTest::qWait(50);
    save(m_form.get(), QStringLiteral("dirsentry-main.png"));
}

void TestMainForm::trayMenuOrder()
{
    // Separators are written as "-" so that both order and grouping are compared in one list.
    QMenu *menu = m_form->Tray()->Menu();
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Quorvane"), QStringLiteral("-"), QStringLiteral("Start immediate backup"),
                                 QStringLiteral("-"), QStringLiteral("Stop monitoring"), QStringLiteral("Edit monitoring"),
                                 QStringLiteral("Quit monitoring"), QStringLiteral("-"), QStringLiteral("Cancel")}));
    QVERIFY(menu->actions().at(2)->isEnabled()); // files are pending
    // Offscreen there is no notification area: the icon is simply not shown.
    QVERIFY(!DirsentryTray::Available());
    // Popped up so it can be grabbed, then hidden so that no open popup is left over for the slots
    // that follow.
    menu->popup(QPoint(0, 0));
    QTest::qWait(50);
    save(menu, QStringLiteral("dirsentry-tray-menu.png"));
    menu->hide();
}

void TestMainForm::statusWindow()
{
    // Owned here and destroyed at the end of the slot; it is shown without exec(), so the slot
    // does not block.
    std::unique_ptr<TShowInfoDialog> dialog(m_form->CreateStatusWindow());
    const QString info = m_form->StatusInfoText();
    // Only the first two entries are listed; the third is disabled.
    QCOMPARE(info, QStringLiteral("Directories to be monitored\r\n1st Directory: %1\r\n2nd Directory: %2")
                       .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(2)->Dir));
    // Still four files: showFilesUsesListWindow runs before this slot and ends with the same four
    // it found.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("laFileStatus"))->text(), QStringLiteral("4 files"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    save(dialog.get(), QStringLiteral("dirsentry-status.png"));
    // "Show files" opens the shared list window over the (modal) status window.
    QStringList shown;
    QString description;
    // A zero timer fires once the click below has entered the list window's modal loop, so the
    // window can be read and closed while the click is still blocked.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *list = qobject_cast<qv::ItemPickerDialog *>(modal);
        if (!list) {
            if (modal)
                modal->close(); // never leave the test waiting in a window
            return;
        }
        auto *items = list->findChild<QListWidget *>(QStringLiteral("lbItems"));
        for (int i = 0; i < items->count(); ++i)
            shown.append(items->item(i)->text());
        description = list->findChild<QLabel *>(QStringLiteral("lbDescription"))->text();
        // Rejecting ends the modal loop, so the mouse click below returns.
        list->reject();
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bbShowFiles")), Qt::LeftButton);
    // Sorted by entry, then by name: budget, notes, report for 01, then index.html for 02.
    QCOMPARE(shown, (QStringList{QStringLiteral("01: budget.xlsx"), QStringLiteral("01: notes.txt"),
                                 QStringLiteral("01: report.odt"), QStringLiteral("02: index.html")}));
    QCOMPARE(description, QStringLiteral("4 files recognized as changed"));
    // Later slots, starting with missingEngineIsReported, expect monitoring to be off.
    m_monitor->StopMonitoring();
}

void TestMainForm::helpKeys()
{
    QList<QUrl> opened;
    // URLs are recorded rather than opened; the opener returns true to report success.
    qv::SetHelpOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // While this object lives, the messages the form shows are collected in asked rather than
    // shown.
    qvtest::FakeDialogLayer dialogs;
    auto *retain = m_form->findChild<QSpinBox *>(QStringLiteral("edBakCount"));
    retain->setFocus();
    // F11 shows the focused control's hint as a message titled like the window.
    QTest::keyClick(retain, Qt::Key_F11);
    auto *background = m_form->findChild<QCheckBox *>(QStringLiteral("cbSysTray"));
    background->setFocus();
    QTest::keyClick(background, Qt::Key_F11);
    QCOMPARE(dialogs.asked.size(), 2);
    QCOMPARE(dialogs.asked.at(0).title, m_form->windowTitle());
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Number of older copies of a file kept in the destination"));
    QCOMPARE(dialogs.asked.at(1).text, QStringLiteral("On closing, the program keeps monitoring in the notification area"));
    // The help key does not change the spin box, which still holds the RetainBak value from
    // initTestCase.
    QCOMPARE(retain->value(), 2);
    QTest::keyClick(background, Qt::Key_F1);
    // Reset before the slot returns, because the lambda captures the local list by reference and
    // would otherwise outlive it.
    qv::SetHelpOpener({});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.at(0).toLocalFile()).fileName(), QStringLiteral("qv-watchdog.html"));
    QCOMPARE(opened.at(0).fragment(), QStringLiteral("main"));
    // The help page must exist as a local file, not just be named in the URL.
    QVERIFY(QFileInfo(opened.at(0).toLocalFile()).isFile());
    // F1 opens the help page and adds no message.
    QCOMPARE(dialogs.asked.size(), 2);
}

void TestMainForm::showFilesUsesListWindow()
{
    auto *button = m_form->findChild<QToolButton *>(QStringLiteral("sbViewFiles"));
    // The button is visible here because files are pending from windowShowsMonitoring.
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The click returns at once, so the list window is not modal; it is found as a child of the
    // form by its object name.
    auto *list = m_form->findChild<qv::ItemPickerDialog *>(QStringLiteral("ChangedFiles"));
    QVERIFY(list);
    QVERIFY(list->isVisible());
    auto *items = list->findChild<QListWidget *>(QStringLiteral("lbItems"));
    QCOMPARE(items->count(), 4);
    QCOMPARE(items->item(0)->text(), QStringLiteral("01: budget.xlsx"));
    QCOMPARE(items->item(3)->text(), QStringLiteral("02: index.html"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Dirsentry (Vers. 1.0.0)"));
    // The list only shows files, so it has no Cancel button.
    QVERIFY(!list->findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisible());
    // The window sits beside the button rather than over the main window's middle.
    QVERIFY(list->geometry().left() >= button->mapToGlobal(QPoint(button->width(), 0)).x()
            || list->geometry().right() <= button->mapToGlobal(QPoint(0, 0)).x() + 1
            || list->geometry().top() >= button->mapToGlobal(QPoint(0, 0)).y() - list->height());
    // The open list follows the queue.
    m_sources.at(0)->fire(ChangeSource::Removed, QStringLiteral("notes.txt"));
    // Processes the removal while the list window is open.
    m_monitor->Tick();
    QCOMPARE(items->count(), 3);
    QCOMPARE(list->findChild<QLabel *>(QStringLiteral("lbDescription"))->text(),
             QStringLiteral("3 files recognized as changed"));
    // Putting notes.txt back restores the four files that statusWindow expects.
    m_sources.at(0)->fire(ChangeSource::Modified, QStringLiteral("notes.txt"));
    m_monitor->Tick();
    QCOMPARE(items->count(), 4);
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    QVERIFY(!list->isVisible());
}

void TestMainForm::dialogsHaveHelpKeys()
{
    QList<QUrl> opened;
    qv::SetHelpOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    qvtest::FakeDialogLayer dialogs;

    TMonFilter filter;
    filter.IncludeExts = true;
    // Two extensions are enough to fill the list that gets the focus below.
    filter.ExtList.SetCommaText(QStringLiteral("odt,txt"));
    TShowFilterDialog filters(m_form.get());
    filters.Fill(filter);
    filters.show();
    QVERIFY(QTest::qWaitForWindowExposed(&filters));
    auto *exts = filters.findChild<QListWidget *>(QStringLiteral("lbExtensions"));
    exts->setFocus();
    // One F11 message, titled with the dialog's caption, and one F1 URL are expected from this
    // dialog.
    QTest::keyClick(exts, Qt::Key_F11);
    QTest::keyClick(exts, Qt::Key_F1);
    filters.close();
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, QStringLiteral("Selection for subdirectories and files"));
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("matching these file types"));

    // The item selection starts on the first item and gives the chosen index after OK.
    TSelectListItemDialog select(m_form.get());
    int firstRow = -1;
    // Runs inside Execute's modal loop: it records the starting row, presses F1, picks the second
    // item and accepts.
    QTimer::singleShot(0, this, [&] {
        auto *items = select.findChild<QListWidget *>(QStringLiteral("lbItems"));
        firstRow = items->currentRow();
        QTest::keyClick(items, Qt::Key_F1);
        items->setCurrentRow(1);
        select.accept();
    });
    // Execute returns the 0-based index of the chosen item.
    const int picked = select.Execute(QPoint(-1, -1), QStringLiteral("Select directory to be monitored"), QString(),
                                      {QStringLiteral("/home/alex/Documents"), QStringLiteral("/home/alex/Pictures")});
    QCOMPARE(firstRow, 0);
    QCOMPARE(picked, 1);
    // A rejected dialog makes Execute return -1.
    QTimer::singleShot(0, &select, &QDialog::reject);
    QCOMPARE(select.Execute(QPoint(-1, -1), QString(), QString(), {QStringLiteral("/home/alex/Documents")}), -1);

    qv::SetHelpOpener({});
    // One URL from the filter dialog and one from the selection dialog, in that order.
    QCOMPARE(opened.size(), 2);
    for (const QUrl &url : opened)
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("qv-watchdog.html"));
    // Each window opens its own part of the page.
    QCOMPARE(opened.at(0).fragment(), QStringLiteral("filter"));
    QCOMPARE(opened.at(1).fragment(), QStringLiteral("select"));
}

void TestMainForm::missingEngineIsReported()
{
    // statusWindow stopped monitoring, so editing is allowed.
    QVERIFY(!m_monitor->Monitoring());
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    list->setCurrentRow(0);
    auto *edit = m_form->findChild<QPushButton *>(QStringLiteral("bbEdit"));
    QVERIFY(edit->isEnabled());
    qvtest::FakeDialogLayer dialogs;
    QTest::mouseClick(edit, Qt::LeftButton);
    // The tray's request to open the engine fails the same way, so two identical reports are
    // expected.
    Q_EMIT m_form->Tray()->QuorvaneRequested();
    QCOMPARE(dialogs.asked.size(), 2);
    for (const auto &q : dialogs.asked)
        QVERIFY2(q.text.startsWith(QStringLiteral("\"quorvane\" not found on this system!\r\n")), qPrintable(q.text));
    // A failed start leaves the Edit button usable.
    QVERIFY(edit->isEnabled());
}

void TestMainForm::editTaskRunsEngine()
{
    // A stand-in engine that notes its arguments and leaves the task as it was.
    const QString engine = m_tmp.filePath(QStringLiteral("bin/quorvane"));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("bin")));
    QFile script(engine);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    script.close();
    // Owner execute permission, so the script can be started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DirsentryStartup startup;
    startup.progVersName = QStringLiteral("Dirsentry (Vers. 1.0.0)");
    // The engine is looked up in the bin folder; the comparison confirms it was found there.
    startup.qvPath = FindEngineProgram(m_tmp.filePath(QStringLiteral("bin")), {});
    QCOMPARE(startup.qvPath, engine);
    // The new window carries the engine path; the one from initTestCase is destroyed here.
    m_form = std::make_unique<TMainForm>(m_monitor.get(), startup);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Disabled first, so the test can see a successful edit enable it again.
    m_monitor->Entry(2)->MonStatus = mtDisabled;
    // Row 1 is Entry(2), since rows count from 0 and entries from 1.
    m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"))->setCurrentRow(1);
    qvtest::FakeDialogLayer dialogs;
    QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("bbEdit")), Qt::LeftButton);
    // No message: the engine was found and exited normally.
    QVERIFY(dialogs.asked.isEmpty());
    QFile args(m_tmp.filePath(QStringLiteral("bin/args.txt")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The engine gets the task file, then "/edit".
    QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{m_monitor->Entry(2)->BuTask, QStringLiteral("/edit")}));
    // A successful edit reads the task again and enables the entry.
    QCOMPARE(m_monitor->Entry(2)->MonStatus, mtEnabled);
}

DirsentryStartup TestMainForm::startup() const
{
    DirsentryStartup s;
    s.progVersName = QStringLiteral("Dirsentry (Vers. 1.0.0)");
    s.userPath = m_home + QStringLiteral("/Documents/");
    return s;
}

void TestMainForm::newForm(const DirsentryStartup &s, bool show)
{
    // The old window is destroyed before the new one is built, so two windows never sit on the one
    // monitor at the same time.
    m_form.reset();
    m_form = std::make_unique<TMainForm>(m_monitor.get(), s);
    if (show) {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
}

QStringList TestMainForm::messagesOf(const std::function<void()> &action,
                                     const std::function<void(QFileDialog *)> &onFile)
{
    QStringList texts;
    QTimer timer;
    timer.setInterval(10);
    // Every 10 ms it looks at the active modal window: a visible file dialog goes to onFile when
    // one is given, a message box has its text recorded and is rejected, and any other visible
    // modal window is closed and recorded as unexpected, so a test fails rather than hangs.
    connect(&timer, &QTimer::timeout, this, [&texts, &onFile] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *fileDialog = qobject_cast<QFileDialog *>(modal);
        if (fileDialog && onFile && fileDialog->isVisible()) {
            onFile(fileDialog);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts.append(box->text());
            box->reject();
        } else if (modal && modal->isVisible()) {
            texts.append(QStringLiteral("unexpected window: ") +
                         QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    // Started before the action, because the action blocks inside modal loops that the timer must
    // reach; the timer stops when it is destroyed on return.
    timer.start();
    action();
    return texts;
}

QStringList TestMainForm::addDirectory(const QString &task, QString *folder)
{
    bool asked = false;
    int tries = 0;
    // Called on every timer tick while the file dialog is visible; the folder is recorded only on
    // the first call.
    const auto answer = [&](QFileDialog *dialog) {
        if (!asked && folder)
            *folder = dialog->directory().absolutePath();
        asked = true;
        // An empty task cancels; after 100 tries (about a second of 10 ms ticks) the dialog is
        // rejected rather than left open.
        if (task.isEmpty() || ++tries > 100) {
            dialog->reject();
            return;
        }
        // Typed as a user would: selectFile() ignores a file the dialog has not listed yet
        // while its name field has the focus.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(task);
        else
            dialog->selectFile(task);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept() checks the name
    };
    const QStringList texts = messagesOf(
        [this] {
            QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        },
        answer);
    // If no file dialog appeared, the folder is cleared, so callers can tell the add was refused
    // before any task was asked for.
    if (!asked && folder)
        folder->clear();
    return texts;
}

void TestMainForm::addRefusesSameTaskAndDirectory_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("allowed");
    // Paths are relative to the fake home; the test prefixes m_home to both columns.
    const QString task = QStringLiteral("/Documents/Quorvane/Documents.buj");
    QTest::newRow("same task and directory") << task << QStringLiteral("/Documents") << false;
    // Trailing slashes are ignored when directories are compared, so these two rows match entry
    // 01.
    QTest::newRow("directory with trailing /") << task << QStringLiteral("/Documents/") << false;
    QTest::newRow("directory with trailing //") << task << QStringLiteral("/Documents//") << false;
    // Letter case is significant: "/documents" is a different directory.
    QTest::newRow("other letter case is another directory") << task << QStringLiteral("/documents") << true;
    QTest::newRow("same directory, other task")
        << QStringLiteral("/Documents/Quorvane/Website.buj") << QStringLiteral("/Documents") << true;
    QTest::newRow("same task, other directory") << task << QStringLiteral("/Pictures") << true;
}

void TestMainForm::addRefusesSameTaskAndDirectory()
{
    QFETCH(QString, task);
    QFETCH(QString, dir);
    QFETCH(bool, allowed);
    QString reason;
    // The reason is filled only on refusal; it names the directory, the task and the entry number
    // of the existing entry.
    QCOMPARE(m_monitor->CanAddEntry(m_home + task, m_home + dir, &reason), allowed);
    if (allowed) {
        QVERIFY(reason.isEmpty());
        return;
    }
    QCOMPARE(reason, QStringLiteral(
                         "The directory \"%1\" is already monitored with the backup task \"%2\" (entry 01).")
                         .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(1)->BuTask));
}

void TestMainForm::addRefusesDuplicateFromDialog()
{
    newForm(startup());
    const int before = int(m_monitor->Entries().size());
    // Entry 02's own task and directory are already in the list, so this add must be refused.
    const QString task = m_monitor->Entry(2)->BuTask;
    const QStringList texts = addDirectory(task);
    QCOMPARE(
        texts,
        QStringList{QStringLiteral(
                        "The directory \"%1\" is already monitored with the backup task \"%2\" (entry 02).")
                        .arg(m_monitor->Entry(2)->Dir, task)});
    QCOMPARE(int(m_monitor->Entries().size()), before);

    // The same directory under another task is a different entry and is added.
    const QString other = m_home + QStringLiteral("/Documents/Quorvane/Website copy.buj");
    // The new task lists entry 02's directory with a trailing "/".
    WriteTaskFile(
        other,
        {QStringLiteral("/media/alex/Backup/Copy"), {m_monitor->Entry(2)->Dir + QLatin1Char('/')}, {}, {}});
    // No message means the entry was added.
    QCOMPARE(addDirectory(other), QStringList());
    QCOMPARE(int(m_monitor->Entries().size()), before + 1);
    // The new entry is last; with 1-based numbering that is Entry(before + 1).
    QCOMPARE(m_monitor->Entry(before + 1)->BuTask, other);
    // Added again: refused, although the task lists the directory with a trailing "/".
    QCOMPARE(addDirectory(other).size(), 1);
    QCOMPARE(int(m_monitor->Entries().size()), before + 1);
    // Removes the added entry and its task file so the later slots see the original three entries.
    m_monitor->Entries().pop_back();
    QFile::remove(other);
}

void TestMainForm::addRefusesTwentySixthEntry()
{
    newForm(startup());
    const int before = int(m_monitor->Entries().size());
    const QString dir = m_home + QStringLiteral("/Many");
    QDir().mkpath(dir);
    // Filled up to 24 by hand; the 25th comes through the window.
    for (int i = before; i < 24; ++i) {
        const QString task = m_tmp.filePath(QStringLiteral("many%1.buj").arg(i));
        WriteTaskFile(task, {QStringLiteral("/media/alex/Backup"), {dir}, {}, {}});
        m_monitor->Entries().push_back(std::make_unique<TMonTask>(task, dir));
    }
    m_form->RefreshList();
    const QString last = m_tmp.filePath(QStringLiteral("many24.buj"));
    WriteTaskFile(last, {QStringLiteral("/media/alex/Backup"), {dir}, {}, {}});
    // The 25th entry is accepted through the dialog.
    QCOMPARE(addDirectory(last), QStringList());
    QCOMPARE(int(m_monitor->Entries().size()), 25);
    // The 26th would not be saved: refused before a task is even asked for.
    QString folder = QStringLiteral("not asked");
    const QStringList texts = addDirectory(m_monitor->Entry(1)->BuTask, &folder);
    QVERIFY(folder.isEmpty());
    QCOMPARE(texts, QStringList{QStringLiteral(
                        "The list already holds 25 directories, the most that can be monitored. "
                        "Remove a directory before adding another one.")});
    QCOMPARE(int(m_monitor->Entries().size()), 25);
    // Drops everything past the original entries and refreshes the list they had shown.
    m_monitor->Entries().resize(before);
    m_form->RefreshList();
}

void TestMainForm::refusalsInGerman()
{
    // Points the translation lookup at the build's locale folder.
    qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
    qv::SetTranslationLanguage(QStringLiteral("de"));
    QString duplicate;
    // Entry 01's own task and directory give the duplicate refusal.
    m_monitor->CanAddEntry(m_monitor->Entry(1)->BuTask, m_monitor->Entry(1)->Dir, &duplicate);
    const int before = int(m_monitor->Entries().size());
    // Filler entries up to 25 trigger the full-list refusal.
    for (int i = before; i < 25; ++i)
        m_monitor->Entries().push_back(
            std::make_unique<TMonTask>(QStringLiteral("/t%1.buj").arg(i), QStringLiteral("/d")));
    QString full;
    // With 25 entries, even empty task and directory arguments get the full-list text.
    m_monitor->CanAddEntry(QString(), QString(), &full);
    m_monitor->Entries().resize(before);
    // Switched back to English before any comparison, since a failing QCOMPARE would return early
    // and leave German for the slots that follow.
    qv::SetTranslationLanguage(QStringLiteral("en"));
    QCOMPARE(duplicate,
             QStringLiteral("Das Verzeichnis \"%1\" wird bereits mit dem Sicherungsauftrag \"%2\" überwacht "
                            "(Eintrag 01).")
                 .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(1)->BuTask));
    QCOMPARE(full,
             QStringLiteral("Die Liste enthält bereits 25 Verzeichnisse, mehr können nicht überwacht werden. "
                            "Entfernen Sie ein Verzeichnis, bevor Sie ein weiteres hinzufügen."));
}

void TestMainForm::addStartFolder_data()
{
    QTest::addColumn<bool>("entrySelected");
    QTest::addColumn<QString>("jobDir");
    QTest::addColumn<QString>("expected");
    // With an entry shown, the dialog opens in that entry's task folder even though jobDir names a
    // folder that does not exist.
    QTest::newRow("folder of the shown entry's task")
        << true << QStringLiteral("/Missing/Quorvane/") << QStringLiteral("/Documents/Quorvane");
    // /Projects exists, created as the parent of Projects/website, so the configured task folder
    // is used.
    QTest::newRow("task folder") << false << QStringLiteral("/Projects/") << QStringLiteral("/Projects");
    // A task folder that does not exist, or none at all, falls back to the user's Documents folder
    // from startup().
    QTest::newRow("no task folder: documents")
        << false << QStringLiteral("/Missing/Quorvane/") << QStringLiteral("/Documents");
    QTest::newRow("no task folder set: documents") << false << QString() << QStringLiteral("/Documents");
}

void TestMainForm::addStartFolder()
{
    QFETCH(bool, entrySelected);
    QFETCH(QString, jobDir);
    QFETCH(QString, expected);
    const QString savedJobDir = m_monitor->Config().jobDir;
    m_monitor->Config().jobDir = jobDir.isEmpty() ? QString() : m_home + jobDir;
    DirsentryMonitor::EntryList saved;
    // Swapping out the entries gives a window with no entry shown.
    if (!entrySelected)
        saved.swap(m_monitor->Entries());
    newForm(startup());
    QString folder;
    // An empty task cancels the dialog, so no messages follow; only the opening folder is wanted.
    QCOMPARE(addDirectory(QString(), &folder), QStringList());
    // The entries and jobDir are restored before the comparisons, so a failure does not leave the
    // monitor changed.
    if (!entrySelected)
        saved.swap(m_monitor->Entries());
    m_monitor->Config().jobDir = savedJobDir;
    QCOMPARE(folder, m_home + expected);
    // The current working directory must not be used as the start folder.
    QVERIFY(folder != QDir::currentPath());
}

void TestMainForm::addExplainsMissingSources()
{
    newForm(startup());
    const int before = int(m_monitor->Entries().size());
    const QString task = m_home + QStringLiteral("/Documents/Quorvane/Old laptop.buj");
    const QString gone1 = m_home + QStringLiteral("/Old/Mail");
    const QString gone2 = m_home + QStringLiteral("/Old/Photos");
    // Neither source directory is created, so the task names only folders that are missing.
    WriteTaskFile(task, {QStringLiteral("/media/alex/Backup"), {gone1, gone2}, {}, {}});
    // The refusal lists each missing source directory on its own line after the task name.
    QCOMPARE(addDirectory(task),
             QStringList{QStringLiteral("None of the source directories of the backup task \"%1\" "
                                        "exists:\n%2\n%3")
                             .arg(task, gone1, gone2)});
    QCOMPARE(int(m_monitor->Entries().size()), before);
    QFile::remove(task);
}

void TestMainForm::entryButtonsFollowSelection()
{
    const auto enabled = [this](const char *name) {
        return m_form->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled();
    };
    DirsentryMonitor::EntryList saved;
    // The list is emptied so the window is built with nothing to select.
    saved.swap(m_monitor->Entries());
    newForm(startup());
    QVERIFY(enabled("btnAdd"));
    for (const char *name : {"btnRemove", "bbEdit", "bbFilter"})
        QVERIFY2(!enabled(name), name);
    // Clicking them on an empty list does nothing.
    QCOMPARE(messagesOf([this] {
                 QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("bbFilter")),
                                   Qt::LeftButton);
             }),
             QStringList());
    // The entries return; hiding and showing the window makes it select the first row.
    saved.swap(m_monitor->Entries());
    m_form->hide();
    m_form->show();
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    QCOMPARE(list->currentRow(), 0);
    for (const char *name : {"btnRemove", "bbEdit", "bbFilter"})
        QVERIFY2(enabled(name), name);
    // No selection disables every entry button again.
    list->setCurrentRow(-1);
    for (const char *name : {"btnRemove", "bbEdit", "bbFilter"})
        QVERIFY2(!enabled(name), name);
    list->setCurrentRow(1);
    // While monitoring: no removing, no editing of a watched entry, the filters can be seen.
    QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("bbStart")), Qt::LeftButton);
    QVERIFY(m_monitor->Monitoring());
    QVERIFY(!enabled("btnRemove"));
    QVERIFY(!enabled("bbEdit"));
    QVERIFY(enabled("bbFilter"));
    list->setCurrentRow(-1);
    QVERIFY(!enabled("bbFilter"));
    list->setCurrentRow(1);
    // After stopping, all three entry buttons are enabled again for the selected row.
    QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("bbStop")), Qt::LeftButton);
    QVERIFY(!m_monitor->Monitoring());
    for (const char *name : {"btnRemove", "bbEdit", "bbFilter"})
        QVERIFY2(enabled(name), name);
}

void TestMainForm::editErrorsAreExplained_data()
{
    QTest::addColumn<int>("startError");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    // startError 0 means the start succeeds and the engine exits with exitCode; the message names
    // the code.
    QTest::newRow("invalid task")
        << 0 << 6 << QStringLiteral("Error reported by Quorvane: Invalid task configuration (exit code 6)!");
    QTest::newRow("task not found") << 0 << 1
                                    << QStringLiteral(
                                           "Error reported by Quorvane: Task not found (exit code 1)!");
    QTest::newRow("unknown code") << 0 << 42
                                  << QStringLiteral(
                                         "Error reported by Quorvane: Unexpected error (exit code 42)!");
    // A non-zero startError is an errno value, and the message gives its system text.
    QTest::newRow("cannot start") << EACCES << 0
                                  << QStringLiteral("Error on starting Quorvane: Permission denied");
    QTest::newRow("not there") << ENOENT << 0
                               << QStringLiteral("Error on starting Quorvane: No such file or directory");
}

void TestMainForm::editErrorsAreExplained()
{
    QFETCH(int, startError);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    DirsentryStartup s = startup();
    // Only a path; the fake process control below intercepts the start, so nothing at this path is
    // run.
    s.qvPath = QStringLiteral("/opt/quorvane/quorvane");
    newForm(s);
    m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"))->setCurrentRow(0);
    const TMonTaskStatus status = m_monitor->Entry(1)->MonStatus;
    qv::FakeProcessControl processes;
    processes.startError = startError;
    // The first number is the exit code given to the child; the second stands as given.
    processes.children = {{exitCode, 2}};
    auto *edit = m_form->findChild<QPushButton *>(QStringLiteral("bbEdit"));
    const QStringList texts = messagesOf([edit] { QTest::mouseClick(edit, Qt::LeftButton); });
    QCOMPARE(texts, QStringList{expected});
    if (startError == 0) {
        // The start is recorded only when it succeeds.
        QCOMPARE(processes.started.size(), 1);
        QCOMPARE(processes.started.at(0).program, s.qvPath);
        QCOMPARE(processes.started.at(0).arguments,
                 (QStringList{m_monitor->Entry(1)->BuTask, QStringLiteral("/edit")}));
    }
    // A failed edit leaves the entry's status as it was, unlike the successful edit in
    // editTaskRunsEngine.
    QCOMPARE(m_monitor->Entry(1)->MonStatus, status);
    QVERIFY(edit->isEnabled());
}

void TestMainForm::restoredWindowStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    // Each row stores a geometry that lies partly or wholly outside the offscreen screen.
    QTest::newRow("title bar above the screen") << QPoint(40, -200) << QSize(700, 500);
    QTest::newRow("wider than the screen") << QPoint(30, 10) << QSize(4000, 500);
    QTest::newRow("off to the right and below") << QPoint(5000, 4000) << QSize(700, 500);
    QTest::newRow("left of the screen") << QPoint(-900, 50) << QSize(700, 500);
    QTest::newRow("higher than the screen") << QPoint(10, 10) << QSize(700, 3000);
}

void TestMainForm::restoredWindowStaysOnScreen()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    // The window reads the geometry from the config when it is built, so the config can be
    // restored right after newForm.
    const DirsentryConfig saved = m_monitor->Config();
    m_monitor->Config().left = pos.x();
    m_monitor->Config().top = pos.y();
    m_monitor->Config().width = size.width();
    m_monitor->Config().height = size.height();
    newForm(startup());
    m_monitor->Config() = saved;
    const QRect area = m_form->screen()->availableGeometry();
    const QRect frame = m_form->frameGeometry();
    // The top-left corner must always be on the available area, so the title bar can be reached.
    QVERIFY2(area.contains(frame.topLeft()),
             qPrintable(QStringLiteral("frame at %1,%2").arg(frame.x()).arg(frame.y())));
    // Full containment is required only when the window's minimum size fits on the screen.
    if (m_form->minimumWidth() <= area.width() && m_form->minimumHeight() <= area.height())
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
    // Made smaller to fit, as far as the window's minimum size allows.
    QVERIFY(frame.width() <= qMax(area.width(), m_form->minimumWidth()));
    QVERIFY(frame.height() <= qMax(area.height(), m_form->minimumHeight()));
}

void TestMainForm::shownFromTrayShowsAnEntry()
{
    // Started with /force /hide: monitoring runs and the window was never shown.
    newForm(startup(), false);
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    auto *task = m_form->findChild<QLabel *>(QStringLiteral("laTask"));
    QString error;
    // Monitoring starts with no window shown; on failure the error text is printed.
    QVERIFY2(m_monitor->StartMonitoring(&error), qPrintable(error));
    QVERIFY(m_form->isHidden());
    // The tray's edit request shows the window and selects the first entry.
    Q_EMIT m_form->Tray()->EditRequested();
    QVERIFY(m_form->isVisible());
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(task->text(), m_monitor->Entry(1)->BuTask);
    QVERIFY(m_form->findChild<QPushButton *>(QStringLiteral("bbFilter"))->isEnabled());

    // Hidden again with the second entry chosen; the status window's "Edit monitoring" keeps it.
    list->setCurrentRow(1);
    m_form->hide();
    bool opened = false;
    // Runs on the next modal window, the status window: it presses bbOpen if there is one, or
    // closes the window so the test cannot hang.
    qvtest::whenModal([&opened](QWidget *w) {
        auto *open = w->findChild<QPushButton *>(QStringLiteral("bbOpen"));
        opened = open != nullptr;
        if (open)
            QTest::mouseClick(open, Qt::LeftButton);
        else
            w->close();
    });
    // A left click on the tray opens the status window; its open button brings back the main
    // window.
    Q_EMIT m_form->Tray()->LeftClicked(QPoint(10, 10));
    QVERIFY(opened);
    QVERIFY(m_form->isVisible());
    // The row chosen before hiding is kept.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(task->text(), m_monitor->Entry(2)->BuTask);
    m_monitor->StopMonitoring();
}

void TestMainForm::timerHasItsName()
{
    // The monitor's backup timer fires once a second, matching the one-second steps that Tick()
    // stands for in the other slots.
    auto *timer = m_monitor->findChild<QTimer *>(QStringLiteral("tmBackup"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
}

void TestMainForm::versionInfoShowsFileDate()
{
    newForm(startup());
    // The date of the test program's own file, in the short date format, is what the info message
    // should show.
    const QString date = qv::FormatDateTimeText(
        qv::ShortDateFormat(), QFileInfo(QCoreApplication::applicationFilePath()).lastModified());
    QVERIFY(!date.isEmpty());
    auto *info = m_form->findChild<QAction *>(QStringLiteral("pmiInfo"));
    QVERIFY(info);
    // Triggering the action shows exactly one message box, which messagesOf records and closes.
    const QStringList texts = messagesOf([info] { info->trigger(); });
    QCOMPARE(texts.size(), 1);
    // One line of the message must be exactly that date.
    QVERIFY2(texts.at(0).split(QLatin1Char('\n')).contains(date), qPrintable(texts.at(0)));
}

// Builds the application object and runs the slots in declaration order.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
