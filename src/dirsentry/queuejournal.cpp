/*
 * Keeps a crash-proof append-only log of queue changes and reads it back. append encodes each
 * change as an escaped UTF-8 line into m_buffer. The first time a task/directory pair appears in
 * this file, it first writes an '=' line that binds the pair to a small id. A single-shot timer
 * then calls Flush, which opens the file lazily, writes the buffer and waits for fdatasync. Read
 * resolves ids through the '=' lines above each record and counts what it cannot decode; SetPath
 * and Reset restart the numbering, since ids only mean something within one file.
 */
#include "queuejournal.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bigger collection is written at once (without waiting for the disk) to bound memory.
constexpr qsizetype kWriteAhead = 1 << 20;

// File names may hold any character but "/" and NUL; a line may hold no line break.
void appendEscaped(QByteArray *out, const QString &text)
{
    // Escaping works on UTF-8 bytes, and backslash, tab, CR and LF are ASCII, so they never occur
    // inside a multi-byte sequence. A name holding a tab becomes backslash plus 't', so raw tabs
    // and newlines only ever separate fields and lines.
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out->append("\\\\");
            break;
        case '\t':
            out->append("\\t");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        default:
            out->append(c);
        }
    }
}

bool unescape(QByteArrayView in, QByteArray *out)
{
    out->clear();
    out->reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\') {
            out->append(c);
            continue;
        }
        // A lone trailing backslash or an unknown escape rejects the whole field, so Read counts
        // the line as damaged.
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case '\\':
            out->append('\\');
            break;
        case 't':
            out->append('\t');
            break;
        case 'n':
            out->append('\n');
            break;
        case 'r':
            out->append('\r');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool decodeField(QByteArrayView in, QString *out)
{
    QByteArray raw;
    if (!unescape(in, &raw))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    *out = decoder.decode(raw);
    // Invalid UTF-8 or an empty result is rejected too, so no task, directory or file decodes to
    // an empty string.
    return !decoder.hasError() && !out->isEmpty();
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    // write may take only part of the data: the loop advances past what was written, retries after
    // EINTR and stops on any other error.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QueueJournal::QueueJournal(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { Flush(); });
}

QueueJournal::~QueueJournal()
{
    Flush();
    closeFile();
}

QString QueueJournal::PathFor(const QString &iniName)
{
    if (iniName.isEmpty())
        return QString();
    QString path = iniName;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash, and not its first character, counts as an extension:
    // "/a/b.ini" gives "/a/b.queue", while "/a/.ini" gives "/a/.ini.queue" and "/a.b/c" gives
    // "/a.b/c.queue".
    if (dot > slash + 1)
        path.truncate(dot);
    return path + QStringLiteral(".queue");
}

QList<QueueJournal::Record> QueueJournal::Read(const QString &path, int *skipped)
{
    QList<Record> records;
    int bad = 0;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray data = f.readAll();
        QHash<int, std::pair<QString, QString>> entries;
        qsizetype start = 0;
        while (start < data.size()) {
            const qsizetype end = data.indexOf('\n', start);
            if (end < 0) {
                ++bad; // cut off in the middle of a write
                break;
            }
            const QByteArrayView line(data.constData() + start, end - start);
            start = end + 1;
            if (line.isEmpty())
                continue;
            const char op = line[0];
            // Splits everything after the op byte on tabs; there is always at least one field,
            // possibly empty, so fields.at(0) below exists.
            const QList<QByteArrayView> fields = [&] {
                QList<QByteArrayView> parts;
                qsizetype from = 1;
                for (;;) {
                    const qsizetype tab = line.indexOf('\t', from);
                    parts.append(line.sliced(from, (tab < 0 ? line.size() : tab) - from));
                    if (tab < 0)
                        return parts;
                    from = tab + 1;
                }
            }();
            bool numberOk = false;
            const int id = fields.at(0).toByteArray().toInt(&numberOk);
            // The zero byte that openFile adds after a cut-off tail lands in that damaged line,
            // which is dropped here instead of being merged with the next one.
            if (!numberOk || line.contains('\0')) {
                ++bad;
                continue;
            }
            if (op == '=' && fields.size() == 3) {
                QString task;
                QString dir;
                if (decodeField(fields.at(1), &task) && decodeField(fields.at(2), &dir))
                    entries.insert(id, {task, dir});
                else
                    ++bad;
                continue;
            }
            Record r;
            r.op = op;
            const auto entry = entries.constFind(id);
            // A '+' or '-' line must name an id defined by an '=' line above it and carry exactly
            // one file; anything else is counted as bad.
            if ((op != '+' && op != '-') || fields.size() != 2 || entry == entries.cend() ||
                !decodeField(fields.at(1), &r.file)) {
                ++bad;
                continue;
            }
            r.task = entry->first;
            r.dir = entry->second;
            records.append(r);
        }
    }
    if (skipped)
        *skipped = bad;
    return records;
}

void QueueJournal::SetPath(const QString &path)
{
    if (path == m_path)
        return;
    Flush();
    closeFile();
    m_path = path;
    // Ids only mean something within one file, so a new file starts again at 1 and redefines each
    // pair it uses.
    m_ids.clear();
    m_lastId = 0;
    m_nextId = 1;
}

void QueueJournal::append(char op, const QString &task, const QString &dir, const QString &file)
{
    if (m_path.isEmpty())
        return;
    // A burst names the same entry again and again: no key to build for each line.
    if (m_lastId == 0 || task != m_lastTask || dir != m_lastDir) {
        const QString key = task + QLatin1Char('\t') + dir;
        // 0 is never handed out as an id, so a missing key reads as 0 and means this file has not
        // named the pair yet.
        m_lastId = m_ids.value(key);
        if (m_lastId == 0) {
            m_lastId = m_nextId++;
            m_ids.insert(key, m_lastId);
            m_buffer.append('=');
            m_buffer.append(QByteArray::number(m_lastId));
            m_buffer.append('\t');
            appendEscaped(&m_buffer, task);
            m_buffer.append('\t');
            appendEscaped(&m_buffer, dir);
            m_buffer.append('\n');
        }
        m_lastTask = task;
        m_lastDir = dir;
    }
    const int id = m_lastId;
    m_buffer.append(op);
    m_buffer.append(QByteArray::number(id));
    m_buffer.append('\t');
    appendEscaped(&m_buffer, file);
    m_buffer.append('\n');
    // From 1 MiB on, the buffer is written at once without a sync; if opening or writing fails, it
    // is kept for the next attempt.
    if (m_buffer.size() >= kWriteAhead && openFile() && writeAll(m_fd, m_buffer.constData(), m_buffer.size()))
        m_buffer.clear();
    // The timer is started but not restarted, so a steady stream is still synced about once per
    // delay.
    if (!m_timer.isActive())
        m_timer.start();
}

bool QueueJournal::Flush()
{
    m_timer.stop();
    if (m_buffer.isEmpty() && m_fd < 0)
        return true;
    // With an empty buffer but an open file, bytes written ahead earlier still get synced below.
    if (!openFile())
        return false;
    if (!m_buffer.isEmpty()) {
        if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size())) {
            // Half a line may be in the file now; the reader skips it, and a new start of
            // the file keeps the next lines apart.
            closeFile();
            m_timer.start();
            return false;
        }
        m_buffer.clear();
    }
    return ::fdatasync(m_fd) == 0;
}

bool QueueJournal::Reset()
{
    m_timer.stop();
    // The ids are dropped because the emptied file no longer defines them; the next append writes
    // a fresh '=' line.
    m_buffer.clear();
    m_ids.clear();
    m_lastId = 0;
    m_nextId = 1;
    if (m_fd >= 0)
        return ::ftruncate(m_fd, 0) == 0;
    if (m_path.isEmpty())
        return true;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || st.st_size == 0)
        return true;
    return ::truncate(native.constData(), 0) == 0;
}

bool QueueJournal::openFile()
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty())
        return false;
    // O_APPEND keeps every write at the current end, even after Reset truncates the open file.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    // A line cut off by a crash or a failed write must neither swallow the next one nor
    // look complete: a zero byte marks it as damaged.
    struct stat st {};
    char last = '\n';
    // The last byte is read through a second descriptor because the append descriptor is
    // write-only; if that read fails, the tail counts as complete.
    if (::fstat(m_fd, &st) == 0 && st.st_size > 0) {
        const int rd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (rd >= 0) {
            if (::pread(rd, &last, 1, st.st_size - 1) != 1)
                last = '\n';
            ::close(rd);
        }
    }
    // For example, a crash left "+3\tfo" without its newline: appending NUL and a newline turns it
    // into a line Read rejects, and the next record starts on a clean line.
    if (last != '\n' && !writeAll(m_fd, "\0\n", 2)) {
        closeFile();
        return false;
    }
    return true;
}

void QueueJournal::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
