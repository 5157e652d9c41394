// Messages of an automatic run without display: stderr, the system log, no waiting.
#include "quillbox/headlessmessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestHeadlessMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutDisplay_data();
    void withoutDisplay();
    void stderrAndSyslog_data();
    void stderrAndSyslog();
    void answersWithoutWaiting_data();
    void answersWithoutWaiting();
};

// Either DISPLAY or WAYLAND_DISPLAY alone is enough for a display. The offscreen platform counts
// as headless even with DISPLAY set, and xcb does not help without DISPLAY.
void TestHeadlessMessages::withoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("headless");
    QTest::newRow("X11") << QString() << u":0"_s << QString() << false;
    QTest::newRow("Wayland") << QString() << QString() << u"wayland-0"_s << false;
    QTest::newRow("offscreen despite a display") << u"offscreen"_s << u":0"_s << QString() << true;
    QTest::newRow("nothing set") << QString() << QString() << QString() << true;
    QTest::newRow("xcb without display") << u"xcb"_s << QString() << QString() << true;
}

void TestHeadlessMessages::withoutDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, headless);
    // An empty QProcessEnvironment holds only the inserted variables, so the environment of the
    // test process has no effect.
    QProcessEnvironment env;
    if (!platform.isEmpty())
        env.insert(u"QT_QPA_PLATFORM"_s, platform);
    if (!display.isEmpty())
        env.insert(u"DISPLAY"_s, display);
    if (!wayland.isEmpty())
        env.insert(u"WAYLAND_DISPLAY"_s, wayland);
    QCOMPARE(RunsWithoutDisplay(env), headless);
}

// syslog is expected unless JOURNAL_STREAM holds exactly the device and inode of the sink's own
// stream. An inode off by one, or text that does not parse, still gets syslog.
void TestHeadlessMessages::stderrAndSyslog_data()
{
    QTest::addColumn<QString>("journal"); // "same": JOURNAL_STREAM names our stream; "other"; "": unset
    QTest::addColumn<bool>("syslog");
    QTest::newRow("no journal stream") << QString() << true;
    QTest::newRow("stderr is the journal") << u"same"_s << false;
    QTest::newRow("journal is another stream") << u"other"_s << true;
    QTest::newRow("garbage") << u"garbage"_s << true;
}

void TestHeadlessMessages::stderrAndSyslog()
{
    QFETCH(QString, journal);
    QFETCH(bool, syslog);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(u"stderr"_s);
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    // fstat gives the device and inode that JOURNAL_STREAM is built from, in the form
    // device:inode.
    struct stat st {};
    QCOMPARE(::fstat(fd, &st), 0);
    QByteArray stream;
    if (journal == u"same"_s)
        stream = QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    else if (journal == u"other"_s)
        stream =
            QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino) + 1);
    else if (journal == u"garbage"_s)
        stream = "x:y";

    QList<QPair<int, QByteArray>> logged;
    // The callback gets each syslog call as a priority and bytes, so the test can collect them in
    // logged instead of the system log.
    StderrSyslogSink sink(fd, stream, [&](int priority, const QByteArray &text) {
        logged.append({priority, text});
    });
    QCOMPARE(sink.UsesSyslog(), syslog);
    sink.Write(qv::DialogLayer::Error, u"Profile \"Jörg\" not found!"_s);
    // The leading blanks and the CR LF check how a message is flattened into one line.
    sink.Write(qv::DialogLayer::Warning, u"  *** Error on suspending system!\r\nAccess denied"_s);
    ::close(fd);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // stderr gets one line per message with the "Quillbox: " prefix. Leading blanks are cut, and
    // the line break becomes a single space.
    QCOMPARE(
        QString::fromUtf8(f.readAll()),
        u"Quillbox: Profile \"Jörg\" not found!\nQuillbox: *** Error on suspending system! Access denied\n"_s);
    // When stderr is the journal stream, nothing is passed to the callback.
    if (!syslog) {
        QVERIFY(logged.isEmpty());
        return;
    }
    // syslog gets the same flattened text without the prefix, and Error and Warning map to LOG_ERR
    // and LOG_WARNING.
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.at(0).first, LOG_ERR);
    QCOMPARE(QString::fromUtf8(logged.at(0).second), u"Profile \"Jörg\" not found!"_s);
    QCOMPARE(logged.at(1).first, LOG_WARNING);
    QCOMPARE(logged.at(1).second, "*** Error on suspending system! Access denied"_ba);
}

// Keeps only the text of each message and drops its kind.
class RecordingSink : public MessageSink {
public:
    QStringList lines;
    void Write(qv::DialogLayer::Kind, const QString &text) override { lines.append(text); }
};

// Only Ok and YesNo answer with the given default. OkCancel, RetryCancel and YesNoCancel answer
// ResultCancel, even when another default is given.
void TestHeadlessMessages::answersWithoutWaiting_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<int>("answer");
    using D = qv::DialogLayer;
    QTest::newRow("ok") << int(D::Ok) << int(D::ResultOk) << int(D::ResultOk);
    QTest::newRow("volume prompt cancels") << int(D::OkCancel) << int(D::ResultOk) << int(D::ResultCancel);
    QTest::newRow("retry cancels") << int(D::RetryCancel) << int(D::ResultRetry) << int(D::ResultCancel);
    QTest::newRow("yes/no/cancel cancels")
        << int(D::YesNoCancel) << int(D::ResultYes) << int(D::ResultCancel);
    QTest::newRow("yes/no takes the default") << int(D::YesNo) << int(D::ResultNo) << int(D::ResultNo);
}

void TestHeadlessMessages::answersWithoutWaiting()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultResult);
    QFETCH(int, answer);
    RecordingSink sink;
    HeadlessDialogs dialogs(&sink);
    QCOMPARE(int(dialogs.message(qv::DialogLayer::Confirmation, u"Quillbox"_s, u"Insert the volume"_s,
                                 qv::DialogLayer::Buttons(buttons), qv::DialogLayer::Result(defaultResult))),
             answer);
    bool checked = false;
    // Without a display, select picks nothing and returns -1 at once. Both texts still reach the
    // sink in the order they were asked.
    QCOMPARE(dialogs.select(u"Quillbox"_s, u"Choose"_s, {u"A"_s, u"B"_s}, 0, QString(), &checked), -1);
    QCOMPARE(sink.lines, (QStringList{u"Insert the volume"_s, u"Choose"_s}));
}

QTEST_GUILESS_MAIN(TestHeadlessMessages)
#include "tst_headlessmessages.moc"
