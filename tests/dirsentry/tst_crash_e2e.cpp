// Runs the real dirsentry program headless (/force /hide, offscreen), ends it abruptly in the
// middle of its work and checks that the next start loses neither a queued change nor an
// older version, and that no cut-off copy carries a final name.
#include "common/testutil.h"
#include "copyengine/storedcopyinfo.h"
#include "copyengine/tempname.h"
#include "foundation/unicodeinifile.h"
#include "taskfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Large enough that a pass over a few dozen of them takes a while.
QByteArray bigContent(int i)
{
    QByteArray line = "file " + QByteArray::number(i) + " new content ";
    QByteArray data;
    data.reserve(2 << 20);
    while (data.size() < (2 << 20))
        data += line + QByteArray::number(data.size()) + '\n';
    return data;
}

} // namespace

class TestCrashE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void queuedChangesSurviveAKill();
    void interruptedPassKeepsEveryVersion_data();
    void interruptedPassKeepsEveryVersion();

private:
    void writeSettings(const QString &task, int retain, int interval, const QStringList &pending);
    void setInterval(int interval);
    bool start();
    void end(int signal);
    // Polls, reading the program's output, until the condition holds or the time is up.
    template <typename F> bool waitFor(F condition, int ms = 20000);
    int copiedLines() const { return int(m_out.count(" => ")); }
    QString out() const { return QString::fromUtf8(m_out); }
    QString ini() const { return m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_proc;
    QByteArray m_out;
    QString m_config;
    QString m_src;
    QString m_dest;
};

void TestCrashE2E::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_config = m_tmp->filePath(QStringLiteral("config"));
    m_src = m_tmp->filePath(QStringLiteral("src"));
    m_dest = m_tmp->filePath(QStringLiteral("dest"));
    QDir().mkpath(m_config + QStringLiteral("/Quorvane6"));
    QDir().mkpath(m_src);
    m_out.clear();
}

void TestCrashE2E::cleanup()
{
    end(SIGTERM);
    m_tmp.reset();
}

void TestCrashE2E::writeSettings(const QString &task, int retain, int interval, const QStringList &pending)
{
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(this->ini(), false);
    const QString c = QStringLiteral("Config");
    ini.WriteInteger(c, QStringLiteral("Interval"), interval);
    ini.WriteBool(c, QStringLiteral("WriteLog"), false);
    ini.WriteInteger(c, QStringLiteral("Count"), 1);
    const QString s = QStringLiteral("Monitor00");
    ini.WriteString(s, QStringLiteral("BackupTask"), task);
    ini.WriteString(s, QStringLiteral("Directory"), m_src);
    ini.WriteInteger(s, QStringLiteral("RetainBak"), retain);
    ini.WriteBool(s, QStringLiteral("Enabled"), true);
    ini.WriteInteger(s, QStringLiteral("Count"), int(pending.size()));
    for (int i = 0; i < pending.size(); ++i)
        ini.WriteString(s, QStringLiteral("File%1").arg(i, 3, 10, QLatin1Char('0')), pending.at(i));
    ini.Save();
}

void TestCrashE2E::setInterval(int interval)
{
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(this->ini(), false);
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Interval"), interval);
    ini.Save();
}

template <typename F> bool TestCrashE2E::waitFor(F condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        if (m_proc && m_proc->state() != QProcess::NotRunning) {
            m_proc->waitForReadyRead(25);
            m_out += m_proc->readAll();
        } else {
            QThread::msleep(25);
        }
    }
    return condition();
}

bool TestCrashE2E::start()
{
    m_proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_tmp->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_proc->setProcessEnvironment(env);
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    m_out.clear();
    m_proc->start(qvtest::binPath(QStringLiteral("dirsentry")),
                  {QStringLiteral("/force"), QStringLiteral("/hide")});
    if (!m_proc->waitForStarted(10000))
        return false;
    return waitFor([this] { return m_out.contains("Monitoring "); });
}

void TestCrashE2E::end(int signal)
{
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_proc->processId()), signal);
    if (!m_proc->waitForFinished(30000)) {
        m_proc->kill();
        m_proc->waitForFinished();
    }
    m_out += m_proc->readAll();
}

// Changes wait in memory for the next pass; a process killed meanwhile must find them again.
void TestCrashE2E::queuedChangesSurviveAKill()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    writeSettings(task, 0, 30, {});
    QVERIFY2(start(), qPrintable(out()));
    QStringList names;
    for (int i = 0; i < 50; ++i) {
        names.append(QStringLiteral("q/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(m_src + QLatin1Char('/') + names.last(), "content " + QByteArray::number(i));
    }
    // The changes reach the disk within a few seconds.
    const QString journal = m_config + QStringLiteral("/Quorvane6/Dirsentry.queue");
    QVERIFY2(waitFor([&] {
                 const QByteArray j = readFile(journal);
                 for (const QString &n : names) {
                     if (!j.contains(n.toUtf8() + '\n'))
                         return false;
                 }
                 return true;
             }),
             qPrintable(out()));
    end(SIGKILL);
    QCOMPARE(m_proc->exitStatus(), QProcess::CrashExit);
    QCOMPARE(copiedLines(), 0);

    setInterval(1);
    QVERIFY2(start(), qPrintable(out()));
    QVERIFY2(waitFor([&] {
                 for (int i = 0; i < names.size(); ++i) {
                     if (readFile(m_dest + m_src + QLatin1Char('/') + names.at(i)) !=
                         "content " + QByteArray::number(i))
                         return false;
                 }
                 return true;
             }),
             qPrintable(out()));
}

void TestCrashE2E::interruptedPassKeepsEveryVersion_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("gz");
    QTest::newRow("kill") << int(SIGKILL) << false;
    QTest::newRow("term") << int(SIGTERM) << false;
    QTest::newRow("kill, gz") << int(SIGKILL) << true;
}

// A pass ended in the middle: the next start copies only what was left, so each file has its
// previous copy as the first version and the new content under its name, and a file copied
// for the first time never appears cut off under its name.
void TestCrashE2E::interruptedPassKeepsEveryVersion()
{
    QFETCH(int, signal);
    QFETCH(bool, gz);
    constexpr int kFiles = 40; // with an older copy: f00 .. f39
    constexpr int kNew = 10;   // without: n00 .. n09, between them in the queue
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    QMap<QString, QString> global;
    if (gz)
        global.insert(QStringLiteral("Compress"), QStringLiteral("1"));
    WriteTaskFile(task, {m_dest, {m_src}, global, {}});
    const QString folder = m_dest + m_src;
    const QString suffix = gz ? QStringLiteral(".gz") : QString();
    auto copyOf = [&](const QString &name) { return folder + QLatin1Char('/') + name + suffix; };
    // A complete copy of `data`: plain bytes, or a gz file whose header tells its size.
    auto complete = [&](const QString &name, const QByteArray &data) {
        if (!gz)
            return readFile(copyOf(name)) == data;
        TStoredCopyInfo info;
        return ReadStoredCopyInfo(copyOf(name), 1, &info) && info.size == data.size();
    };
    QStringList names;
    QStringList fresh;
    for (int i = 0; i < kFiles; ++i) {
        names.append(QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(m_src + QLatin1Char('/') + names.last(), bigContent(i));
        writeFile(copyOf(names.last()), "old " + QByteArray::number(i));
    }
    for (int i = 0; i < kNew; ++i) {
        fresh.append(QStringLiteral("n%1.bin").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(m_src + QLatin1Char('/') + fresh.last(), bigContent(100 + i));
    }
    writeSettings(task, 1, 1, names + fresh);
    QVERIFY2(start(), qPrintable(out()));
    QVERIFY2(waitFor([&] { return copiedLines() >= 1; }), qPrintable(out()));
    end(signal);
    const int first = copiedLines();
    if (first >= kFiles + kNew)
        QSKIP("the pass ended before it could be interrupted");
    if (signal == SIGTERM) {
        // Ended at once after the current file, the rest saved for the next start.
        QCOMPARE(m_proc->exitStatus(), QProcess::NormalExit);
        TUnicodeIniFile saved = TUnicodeIniFile::CreateForRead(ini());
        QCOMPARE(saved.ReadInteger(QStringLiteral("Monitor00"), QStringLiteral("Count"), 0),
                 kFiles + kNew - first);
    }
    // Whatever the moment, a final name holds either the old or the whole new content.
    for (int i = 0; i < kFiles; ++i)
        QVERIFY2(readFile(copyOf(names.at(i))) == "old " + QByteArray::number(i) ||
                     complete(names.at(i), bigContent(i)),
                 qPrintable(names.at(i)));
    for (int i = 0; i < kNew; ++i)
        QVERIFY2(!QFile::exists(copyOf(fresh.at(i))) || complete(fresh.at(i), bigContent(100 + i)),
                 qPrintable(fresh.at(i)));

    QVERIFY2(start(), qPrintable(out()));
    QVERIFY2(waitFor([&] {
                 for (int i = 0; i < kFiles; ++i) {
                     if (!complete(names.at(i), bigContent(i)))
                         return false;
                 }
                 for (int i = 0; i < kNew; ++i) {
                     if (!complete(fresh.at(i), bigContent(100 + i)))
                         return false;
                 }
                 return true;
             }),
             qPrintable(out()));
    // Let the pass write its last line before looking at the versions.
    QVERIFY2(waitFor([&] { return copiedLines() + first >= kFiles + kNew; }), qPrintable(out()));
    end(SIGTERM);
    for (int i = 0; i < kFiles; ++i) {
        QVERIFY2(complete(names.at(i), bigContent(i)), qPrintable(names.at(i)));
        const QString version =
            folder + QStringLiteral("/f%1.bak-1.bin").arg(i, 2, 10, QLatin1Char('0')) + suffix;
        QVERIFY2(readFile(version) == "old " + QByteArray::number(i), qPrintable(names.at(i)));
    }
    for (int i = 0; i < kNew; ++i) {
        const QString version =
            folder + QStringLiteral("/n%1.bak-1.bin").arg(i, 2, 10, QLatin1Char('0')) + suffix;
        QVERIFY2(!QFile::exists(version), qPrintable(fresh.at(i)));
    }
    // The restarted pass cleared what the interrupted one left.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        QVERIFY2(!IsTempCopyName(it.fileName()) && !it.fileName().endsWith(QLatin1String(".tmp")),
                 qPrintable(it.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestCrashE2E)
#include "tst_crash_e2e.moc"
