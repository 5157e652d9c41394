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
#include "dirsentry/findengineprogram.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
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

class TestMainForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowShowsMonitoring();
    void trayMenuOrder();
    void helpKeys();
    void showFilesUsesListWindow();
    void statusWindow();
    void dialogsHaveHelpKeys();
    void missingEngineIsReported();
    void editTaskRunsEngine();

private:
    void save(QWidget *w, const QString &name);
    void save(const QPixmap &p, const QString &name);

    QTemporaryDir m_tmp;
    QString m_home;
    std::unique_ptr<DirsentryMonitor> m_monitor;
    std::unique_ptr<TMainForm> m_form;
    QList<FakeChangeSource *> m_sources;
};

void TestMainForm::save(const QPixmap &p, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(p.save(dir + QLatin1Char('/') + name));
}

void TestMainForm::save(QWidget *w, const QString &name)
{
    save(w->grab(), name);
}

void TestMainForm::initTestCase()
{
    Q_INIT_RESOURCE(dirsentry);
    DirsentryMonitor::Services services;
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    services.copier = std::make_shared<FakeCopier>();
    services.probe = std::make_shared<FakeProbe>();
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    m_monitor->SetIniName(m_tmp.filePath(QStringLiteral("Dirsentry.ini")));
    m_monitor->SetTaskReader(TaskReader(QStringLiteral("Drv?"), QStringLiteral("jpg,png,zip")));
    QString root = qEnvironmentVariable("QV_SCREENSHOT_ROOT");
    if (root.isEmpty())
        root = m_tmp.path();
    m_home = QDir::cleanPath(root + QStringLiteral("/home/alex"));
    const QStringList dirs{QStringLiteral("Documents"), QStringLiteral("Projects/website"), QStringLiteral("Pictures")};
    const QStringList tasks{QStringLiteral("Documents"), QStringLiteral("Website"), QStringLiteral("Pictures")};
    QDir().mkpath(m_home + QStringLiteral("/Documents/Quorvane"));
    for (int i = 0; i < dirs.size(); ++i) {
        const QString dir = m_home + QLatin1Char('/') + dirs.at(i);
        QDir().mkpath(dir);
        const QString task = m_home + QStringLiteral("/Documents/Quorvane/") + tasks.at(i) + QStringLiteral(".buj");
        Keys global;
        if (i == 0)
            global = {{QStringLiteral("Compress"), QStringLiteral("1")}, {QStringLiteral("CompressAsZip"), QStringLiteral("1")}};
        WriteTaskFile(task, {QStringLiteral("/media/alex/Backup/Dirsentry"), {dir}, global, {}});
        auto e = std::make_unique<TMonTask>(task, dir);
        e->RetainBak = 2;
        if (i == 2)
            e->MonStatus = mtDisabled;
        m_monitor->Entries().push_back(std::move(e));
    }
    m_monitor->Config().interval = 1800;
    m_monitor->Config().catchUp = false; // the pending lists here are the tests' own
    DirsentryStartup startup;
    startup.progVersName = QStringLiteral("Dirsentry (Vers. 1.0.0)");
    startup.caption = QStringLiteral("File change monitoring with direct backup (Dirsentry - 64-bit 1.0.0)");
    m_form = std::make_unique<TMainForm>(m_monitor.get(), startup);
    m_form->resize(760, 680);
}

void TestMainForm::windowShowsMonitoring()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("01: ")));
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
    auto *start = m_form->findChild<QPushButton *>(QStringLiteral("bbStart"));
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(m_monitor->Monitoring());
    QCOMPARE(start->text(), QStringLiteral("Start immediate backup"));
    QVERIFY(!m_form->findChild<QPushButton *>(QStringLiteral("btnRemove"))->isEnabled());
    for (const char *name : {"report.odt", "notes.txt", "budget.xlsx"})
        m_sources.at(0)->fire(ChangeSource::Modified, QString::fromLatin1(name));
    m_sources.at(1)->fire(ChangeSource::Added, QStringLiteral("index.html"));
    m_monitor->Tick();
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("laFiles"))->text(), QStringLiteral("4 files"));
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("laCountdown"))->text(), QStringLiteral("29 m"));
    QVERIFY(start->isEnabled());
    // Lines as a pass of the morning would have left them.
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 01: %1/letter.odt => %2 (+2)")
                          .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(1)->DestDir));
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 02: %1/style.css => %2 (+1)")
                          .arg(m_monitor->Entry(2)->Dir, m_monitor->Entry(2)->DestDir));
    for (const char *name : {"cbPeriodic", "cbSysTray", "cbWriteLog"})
        QVERIFY(m_form->findChild<QCheckBox *>(QString::fromLatin1(name)));
    for (const char *name : {"btnAdd", "bbEdit", "bbFilter", "bbQuit", "bbStop", "bbCopy", "bbClear", "bbShowLog"})
        QVERIFY2(m_form->findChild<QPushButton *>(QString::fromLatin1(name)), name);
    list->setCurrentRow(0);
    for (int t = 0; t < 420; ++t)
        m_monitor->Tick(); // seven minutes on, the dial shows its progress
    QTest::qWait(50);
    save(m_form.get(), QStringLiteral("dirsentry-main.png"));
}

void TestMainForm::trayMenuOrder()
{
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
    menu->popup(QPoint(0, 0));
    QTest::qWait(50);
    save(menu, QStringLiteral("dirsentry-tray-menu.png"));
    menu->hide();
}

void TestMainForm::statusWindow()
{
    std::unique_ptr<TShowInfoDialog> dialog(m_form->CreateStatusWindow());
    const QString info = m_form->StatusInfoText();
    QCOMPARE(info, QStringLiteral("Directories to be monitored\r\n1st Directory: %1\r\n2nd Directory: %2")
                       .arg(m_monitor->Entry(1)->Dir, m_monitor->Entry(2)->Dir));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("laFileStatus"))->text(), QStringLiteral("4 files"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    save(dialog.get(), QStringLiteral("dirsentry-status.png"));
    // "Show files" opens the shared list window over the (modal) status window.
    QStringList shown;
    QString description;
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
        list->reject();
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bbShowFiles")), Qt::LeftButton);
    QCOMPARE(shown, (QStringList{QStringLiteral("01: budget.xlsx"), QStringLiteral("01: notes.txt"),
                                 QStringLiteral("01: report.odt"), QStringLiteral("02: index.html")}));
    QCOMPARE(description, QStringLiteral("4 files recognized as changed"));
    m_monitor->StopMonitoring();
}

void TestMainForm::helpKeys()
{
    QList<QUrl> opened;
    qv::SetHelpOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    qvtest::FakeDialogLayer dialogs;
    auto *retain = m_form->findChild<QSpinBox *>(QStringLiteral("edBakCount"));
    retain->setFocus();
    QTest::keyClick(retain, Qt::Key_F11);
    auto *background = m_form->findChild<QCheckBox *>(QStringLiteral("cbSysTray"));
    background->setFocus();
    QTest::keyClick(background, Qt::Key_F11);
    QCOMPARE(dialogs.asked.size(), 2);
    QCOMPARE(dialogs.asked.at(0).title, m_form->windowTitle());
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Number of older copies of a file kept in the destination"));
    QCOMPARE(dialogs.asked.at(1).text, QStringLiteral("On closing, the program keeps monitoring in the notification area"));
    QCOMPARE(retain->value(), 2);
    QTest::keyClick(background, Qt::Key_F1);
    qv::SetHelpOpener({});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.at(0).toLocalFile()).fileName(), QStringLiteral("qv-watchdog.html"));
    QVERIFY(QFileInfo(opened.at(0).toLocalFile()).isFile());
    QCOMPARE(dialogs.asked.size(), 2);
}

void TestMainForm::showFilesUsesListWindow()
{
    auto *button = m_form->findChild<QToolButton *>(QStringLiteral("sbViewFiles"));
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    auto *list = m_form->findChild<qv::ItemPickerDialog *>(QStringLiteral("ChangedFiles"));
    QVERIFY(list);
    QVERIFY(list->isVisible());
    auto *items = list->findChild<QListWidget *>(QStringLiteral("lbItems"));
    QCOMPARE(items->count(), 4);
    QCOMPARE(items->item(0)->text(), QStringLiteral("01: budget.xlsx"));
    QCOMPARE(items->item(3)->text(), QStringLiteral("02: index.html"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Dirsentry (Vers. 1.0.0)"));
    QVERIFY(!list->findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisible());
    // The window sits beside the button rather than over the main window's middle.
    QVERIFY(list->geometry().left() >= button->mapToGlobal(QPoint(button->width(), 0)).x()
            || list->geometry().right() <= button->mapToGlobal(QPoint(0, 0)).x() + 1
            || list->geometry().top() >= button->mapToGlobal(QPoint(0, 0)).y() - list->height());
    // The open list follows the queue.
    m_sources.at(0)->fire(ChangeSource::Removed, QStringLiteral("notes.txt"));
    m_monitor->Tick();
    QCOMPARE(items->count(), 3);
    QCOMPARE(list->findChild<QLabel *>(QStringLiteral("lbDescription"))->text(),
             QStringLiteral("3 files recognized as changed"));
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
    filter.ExtList.SetCommaText(QStringLiteral("odt,txt"));
    TShowFilterDialog filters(m_form.get());
    filters.Fill(filter);
    filters.show();
    QVERIFY(QTest::qWaitForWindowExposed(&filters));
    auto *exts = filters.findChild<QListWidget *>(QStringLiteral("lbExtensions"));
    exts->setFocus();
    QTest::keyClick(exts, Qt::Key_F11);
    QTest::keyClick(exts, Qt::Key_F1);
    filters.close();
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, QStringLiteral("Selection for subdirectories and files"));
    QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("matching these file types"));

    // The item selection starts on the first item and gives the chosen index after OK.
    TSelectListItemDialog select(m_form.get());
    int firstRow = -1;
    QTimer::singleShot(0, this, [&] {
        auto *items = select.findChild<QListWidget *>(QStringLiteral("lbItems"));
        firstRow = items->currentRow();
        QTest::keyClick(items, Qt::Key_F1);
        items->setCurrentRow(1);
        select.accept();
    });
    const int picked = select.Execute(QPoint(-1, -1), QStringLiteral("Select directory to be monitored"), QString(),
                                      {QStringLiteral("/home/alex/Documents"), QStringLiteral("/home/alex/Pictures")});
    QCOMPARE(firstRow, 0);
    QCOMPARE(picked, 1);
    QTimer::singleShot(0, &select, &QDialog::reject);
    QCOMPARE(select.Execute(QPoint(-1, -1), QString(), QString(), {QStringLiteral("/home/alex/Documents")}), -1);

    qv::SetHelpOpener({});
    QCOMPARE(opened.size(), 2);
    for (const QUrl &url : opened)
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("qv-watchdog.html"));
}

void TestMainForm::missingEngineIsReported()
{
    QVERIFY(!m_monitor->Monitoring());
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    list->setCurrentRow(0);
    auto *edit = m_form->findChild<QPushButton *>(QStringLiteral("bbEdit"));
    QVERIFY(edit->isEnabled());
    qvtest::FakeDialogLayer dialogs;
    QTest::mouseClick(edit, Qt::LeftButton);
    Q_EMIT m_form->Tray()->QuorvaneRequested();
    QCOMPARE(dialogs.asked.size(), 2);
    for (const auto &q : dialogs.asked)
        QVERIFY2(q.text.startsWith(QStringLiteral("\"quorvane\" not found on this system!\r\n")), qPrintable(q.text));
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
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DirsentryStartup startup;
    startup.progVersName = QStringLiteral("Dirsentry (Vers. 1.0.0)");
    startup.qvPath = FindEngineProgram(m_tmp.filePath(QStringLiteral("bin")), {});
    QCOMPARE(startup.qvPath, engine);
    m_form = std::make_unique<TMainForm>(m_monitor.get(), startup);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_monitor->Entry(2)->MonStatus = mtDisabled;
    m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"))->setCurrentRow(1);
    qvtest::FakeDialogLayer dialogs;
    QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("bbEdit")), Qt::LeftButton);
    QVERIFY(dialogs.asked.isEmpty());
    QFile args(m_tmp.filePath(QStringLiteral("bin/args.txt")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{m_monitor->Entry(2)->BuTask, QStringLiteral("/edit")}));
    // A successful edit reads the task again and enables the entry.
    QCOMPARE(m_monitor->Entry(2)->MonStatus, mtEnabled);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
