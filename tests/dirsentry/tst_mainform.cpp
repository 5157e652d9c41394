// The main window, status window and tray menu on the offscreen platform. With
// QV_SCREENSHOT_DIR set, the windows are also saved as pictures.
#include "dirsentry/dirsentrytray.h"
#include "dirsentry/mainform.h"
#include "dirsentry/showinfodialog.h"
#include "fakecopier.h"
#include "fakes.h"
#include "taskfile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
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
    void statusWindow();

private:
    void save(QWidget *w, const QString &name);
    void save(const QPixmap &p, const QString &name);

    QTemporaryDir m_tmp;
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
    const QStringList dirs{QStringLiteral("Documents"), QStringLiteral("Projects/website"), QStringLiteral("Photos")};
    for (int i = 0; i < dirs.size(); ++i) {
        const QString dir = m_tmp.filePath(QStringLiteral("home/user/") + dirs.at(i));
        QDir().mkpath(dir);
        const QString task = m_tmp.filePath(QStringLiteral("task%1.buj").arg(i));
        Keys global;
        if (i == 0)
            global = {{QStringLiteral("Compress"), QStringLiteral("1")}, {QStringLiteral("CompressAsZip"), QStringLiteral("1")}};
        WriteTaskFile(task, {QStringLiteral("/media/user/BackupDisk/Backup"), {dir}, global, {}});
        auto e = std::make_unique<TMonTask>(task, dir);
        e->RetainBak = 2;
        if (i == 2)
            e->MonStatus = mtDisabled;
        m_monitor->Entries().push_back(std::move(e));
    }
    m_monitor->Config().interval = 1800;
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
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 01: /home/user/Documents/letter.odt => /media/user/BackupDisk/Backup/ (+2)"));
    m_monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 02: /home/user/Projects/website/style.css => /media/user/BackupDisk/Backup/ (+1)"));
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
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bbShowFiles")), Qt::LeftButton);
    auto *files = dialog->findChild<QListWidget *>(QStringLiteral("lbFiles"));
    QCOMPARE(files->count(), 4);
    QCOMPARE(files->item(0)->text(), QStringLiteral("01: budget.xlsx"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    save(dialog.get(), QStringLiteral("dirsentry-status.png"));
    m_monitor->StopMonitoring();
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
