#pragma once

#include "foundation/dialoglayer.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Messages of an automatic run that has no display: nobody could answer a box, so the
// texts go to stderr and the system log, and every question takes its non-waiting answer.

// True when no window can be shown: the offscreen platform, or neither DISPLAY nor
// WAYLAND_DISPLAY set.
bool RunsWithoutDisplay(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Whether the descriptor `fd` is the journal stream that systemd names in JOURNAL_STREAM
// ("device:inode"); the journal then has every line already.
bool IsJournalStream(int fd, const QByteArray &journalStream);

// Where the lines go.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Write(qv::DialogLayer::Kind kind, const QString &text) = 0;
};

// "Quillbox: <text>" on stderr, and the text through syslog(3) as "quillbox" unless stderr
// is the journal already. Line breaks inside a text become blanks: one message, one line.
class StderrSyslogSink : public MessageSink {
public:
    using SyslogWriter = std::function<void(int priority, const QByteArray &text)>;

    // `fd` is where "stderr" goes; `writer` replaces syslog(3) (tests).
    explicit StderrSyslogSink(int fd = 2, const QByteArray &journalStream = qgetenv("JOURNAL_STREAM"),
                              SyslogWriter writer = {});

    void Write(qv::DialogLayer::Kind kind, const QString &text) override;
    bool UsesSyslog() const { return m_useSyslog; }

    // "Quillbox: " + the text on one line.
    static QString LineFor(const QString &text);

private:
    int m_fd;
    bool m_useSyslog;
    SyslogWriter m_writer;
};

// The dialog layer of a run without display: writes every message and question to `sink`
// and answers at once: Cancel where the question offers it (a volume prompt gives up), else
// the default answer; a selection is closed (-1).
class HeadlessDialogs : public qv::DialogLayer {
public:
    explicit HeadlessDialogs(MessageSink *sink) : m_sink(sink) {}

    Result message(Kind kind, const QString &title, const QString &text, Buttons buttons,
                   Result defaultResult) override;
    int select(const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               const QString &checkText, bool *checked) override;

private:
    MessageSink *m_sink;
};
