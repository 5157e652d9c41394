/*
 * Routes dialog-layer messages to stderr, and also to syslog, when no display exists, and answers
 * every question at once. RunsWithoutDisplay decides from the environment whether this path
 * applies. At construction, StderrSyslogSink uses IsJournalStream to compare its descriptor with
 * JOURNAL_STREAM, and skips syslog when stderr already feeds the journal. HeadlessDialogs forwards
 * each message and selection text to its sink, then returns a fixed answer without waiting.
 */
#include "headlessmessages.h"

#include <QRegularExpression>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

bool RunsWithoutDisplay(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // startsWith also matches platform names that carry options after them, such as
    // "offscreen:..." or "minimal:...".
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
        return true;
    return environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
           environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool IsJournalStream(int fd, const QByteArray &journalStream)
{
    const qsizetype colon = journalStream.indexOf(':');
    // colon <= 0 rejects both a missing colon and an empty device part; a trailing "12:" still
    // fails below because an empty inode part does not convert.
    if (colon <= 0)
        return false;
    bool okDev = false;
    bool okIno = false;
    const qulonglong dev = journalStream.left(colon).toULongLong(&okDev);
    const qulonglong ino = journalStream.mid(colon + 1).toULongLong(&okIno);
    struct stat st {};
    if (!okDev || !okIno || ::fstat(fd, &st) != 0)
        return false;
    // Both numbers must match: a JOURNAL_STREAM of "8:12345" matches only if fstat reports device
    // 8 and inode 12345 for fd.
    return static_cast<qulonglong>(st.st_dev) == dev && static_cast<qulonglong>(st.st_ino) == ino;
}

StderrSyslogSink::StderrSyslogSink(int fd, const QByteArray &journalStream, SyslogWriter writer)
    : m_fd(fd), m_useSyslog(!IsJournalStream(fd, journalStream)), m_writer(std::move(writer))
{
    // With no injected writer, the default opens the log as "quillbox" on each call; passing the
    // text through "%s" keeps any '%' in it from being read as a format.
    if (!m_writer)
        m_writer = [](int priority, const QByteArray &text) {
            openlog("quillbox", LOG_PID, LOG_USER);
            syslog(priority, "%s", text.constData());
        };
}

QString StderrSyslogSink::LineFor(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    // Example: "  Disk\r\n  full " trims to "Disk\r\n  full", and the run of break and blanks
    // collapses to one blank, giving "Quillbox: Disk full".
    return QStringLiteral("Quillbox: ") + text.trimmed().replace(breaks, QStringLiteral(" "));
}

void StderrSyslogSink::Write(qv::DialogLayer::Kind kind, const QString &text)
{
    const QString line = LineFor(text);
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype done = 0;
    // write may accept only part of the buffer, so the loop resumes at the first unwritten byte
    // until all are out or a call fails.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break; // nowhere else to say it
        done += n;
    }
    if (!m_useSyslog)
        return;
    // Kinds other than Error, Warning and Confirmation log at LOG_INFO.
    int priority = LOG_INFO;
    if (kind == qv::DialogLayer::Error)
        priority = LOG_ERR;
    else if (kind == qv::DialogLayer::Warning)
        priority = LOG_WARNING;
    else if (kind == qv::DialogLayer::Confirmation)
        priority = LOG_NOTICE;
    // The identifier names the program already.
    m_writer(priority, line.mid(QStringLiteral("Quillbox: ").size()).toUtf8());
}

qv::DialogLayer::Result HeadlessDialogs::message(Kind kind, const QString &title, const QString &text,
                                                 Buttons buttons, Result defaultResult)
{
    Q_UNUSED(title)
    m_sink->Write(kind, text);
    // Any button set that offers Cancel answers Cancel; Ok, YesNo and other sets return the
    // caller's default.
    if (buttons == OkCancel || buttons == YesNoCancel || buttons == RetryCancel)
        return ResultCancel;
    return defaultResult;
}

int HeadlessDialogs::select(const QString &title, const QString &text, const QStringList &buttons,
                            int defaultButton, const QString &checkText, bool *checked)
{
    Q_UNUSED(title)
    Q_UNUSED(buttons)
    Q_UNUSED(defaultButton)
    Q_UNUSED(checkText)
    Q_UNUSED(checked)
    m_sink->Write(Confirmation, text);
    // -1 means no button was chosen; *checked is left as the caller set it.
    return -1;
}
