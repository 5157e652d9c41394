// The main window's part in catching up: the menu switch and an entry whose task file
// is missing, on the offscreen platform.
#include "dirsentry/mainform.h"
#include "fakecopier.h"
#include "fakes.h"
#include "taskfile.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// Drives the real main window over a monitor whose watchers, copier and probe are fakes, so no
// real watching or copying takes place.
class TestCatchUpWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuSwitchesCatchUp();
    void missingTaskFileIsShownAndKept();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<DirsentryMonitor> m_monitor;
    std::unique_ptr<TMainForm> m_form;
    QString m_task;
};

void TestCatchUpWindow::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    DirsentryMonitor::Services services;
    // Each call of the factory returns a new fake change source.
    services.watchers = [] { return std::unique_ptr<ChangeSource>(std::make_unique<FakeChangeSource>()); };
    services.copier = std::make_shared<FakeCopier>();
    services.probe = std::make_shared<FakeProbe>();
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    // SaveSettings writes to this temporary file, which the second test reads back.
    m_monitor->SetIniName(m_tmp->filePath(QStringLiteral("Dirsentry.ini")));
    const QString dir = m_tmp->filePath(QStringLiteral("src"));
    QDir().mkpath(dir);
    m_task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(m_task, {m_tmp->filePath(QStringLiteral("dest")), {dir}, {}, {}});
    // The single entry points at a real task file, which missingTaskFileIsShownAndKept deletes.
    m_monitor->Entries().push_back(std::make_unique<TMonTask>(m_task, dir));
    m_form = std::make_unique<TMainForm>(m_monitor.get(), DirsentryStartup());
}

void TestCatchUpWindow::cleanup()
{
    // The form is destroyed before the monitor because it holds the monitor's raw pointer.
    m_form.reset();
    m_monitor.reset();
}

void TestCatchUpWindow::menuSwitchesCatchUp()
{
    auto *item = m_form->findChild<QAction *>(QStringLiteral("pmiCatchUp"));
    QVERIFY(item);
    QVERIFY(item->isCheckable());
    QVERIFY(item->isChecked()); // on by default
    QCOMPARE(item->text(), QStringLiteral("Catch up on changes made while not monitoring"));
    // Each trigger flips both the check mark and the monitor's catchUp setting: off, then on
    // again.
    item->trigger();
    QCOMPARE(m_monitor->Config().catchUp, false);
    item->trigger();
    QCOMPARE(m_monitor->Config().catchUp, true);
}

void TestCatchUpWindow::missingTaskFileIsShownAndKept()
{
    // The task file is removed before the window is shown, and the checks below expect the entry
    // to be marked invalid once the window is exposed.
    QVERIFY(QFile::remove(m_task));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const TMonTask *e = m_monitor->Entry(1);
    QCOMPARE(e->MonStatus, mtInvalid); // drawn with the warning image
    auto *list = m_form->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    QCOMPARE(list->count(), 1);
    // The list shows the entry unchecked, while the saved Enabled value stays "1" (checked at
    // 437).
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    auto *log = m_form->findChild<QWidget *>(QStringLiteral("mmLog"));
    QVERIFY(log->property("plainText").toString().contains(QStringLiteral("Task not found: ") + m_task));
    QVERIFY(m_monitor->SaveSettings());
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(m_monitor->IniName());
    QCOMPARE(ini.ReadString(QStringLiteral("Monitor00"), QStringLiteral("BackupTask"), QString()), m_task);
    QCOMPARE(ini.ReadString(QStringLiteral("Monitor00"), QStringLiteral("Enabled"), QString()),
             QStringLiteral("1"));
}

QTEST_MAIN(TestCatchUpWindow)
#include "tst_catchupwindow.moc"
