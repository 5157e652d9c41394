/*
 * Builds an RFC 5322 MIME message as a list of segments and streams it out in pieces. Build writes
 * the headers and text part into literal segments. For each attachment it adds a part-header
 * segment plus a segment that only names the file and its size at build time. Size sums these,
 * counting the base64 length each file will get. MimeReader then walks the segments with Next:
 * literal data comes back whole, while a file is opened lazily and returned in base64 chunks, so
 * at most one chunk of an attachment is held in memory.
 */
#include "mimemessage.h"

#include "mimetext.h"

#include "foundation/translate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUuid>

#include <cstring>

namespace {

// Input bytes per base64 chunk: whole 76-character lines (57 bytes each).
constexpr qint64 kChunkBytes = 57 * 1150;

// Length of the base64 text Next produces for n bytes: 4 characters per started 3 bytes, plus a
// CRLF per started 76-character line. For n = 100 this gives 136 characters in 2 lines, 140 bytes.
// Because each chunk of 57 × 1150 bytes ends on a whole line, encoding chunk by chunk gives the
// same total.
qint64 base64Size(qint64 n)
{
    const qint64 enc = 4 * ((n + 2) / 3);
    return enc + 2 * ((enc + 75) / 76);
}

bool fitsLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

QByteArray rfc5322Date(const QDateTime &now)
{
    // Offset in minutes, split into hours and minutes after dropping the sign: -330 gives "-0530",
    // 60 gives "+0100". The C locale keeps the day and month names in English.
    const int offset = now.offsetFromUtc() / 60;
    const int a = offset < 0 ? -offset : offset;
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           (offset < 0 ? '-' : '+') + QByteArray::number(a / 60).rightJustified(2, '0') +
           QByteArray::number(a % 60).rightJustified(2, '0');
}

QByteArray newBoundary()
{
    // 32 random hexadecimal digits follow a fixed prefix, drawn anew for each multipart body.
    QByteArray b = "=_qv_";
    for (int i = 0; i < 4; ++i)
        b += QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
    return b;
}

// Headers the message writes itself; an extra header must not repeat or contradict them.
bool isReservedHeader(const QString &name)
{
    static const char *const reserved[] = {"From",    "To",   "Cc",         "Bcc",
                                           "Subject", "Date", "Message-ID", "MIME-Version"};
    for (const char *r : reserved)
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    // Every Content-* header is reserved as well, since the message writes its own content
    // headers.
    return name.startsWith(QStringLiteral("Content-"), Qt::CaseInsensitive);
}

QByteArray cleanType(const QString &type)
{
    QByteArray out;
    // Keeps printable ASCII except quotes; a space survives only straight after ";". Example: '
    // text/plain; charset="x" ' becomes "text/plain; charset=x".
    for (QChar c : type.trimmed())
        if (c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'"')
            out += char(c.unicode());
        else if (c == u' ' && out.endsWith(';'))
            out += ' ';
    return out;
}

} // namespace

void MimeMessage::SplitAttachment(const QString &entry, QString *path, QString *type)
{
    *path = entry;
    type->clear();
    // A path may itself hold "|": the whole entry names an existing file first.
    const qsizetype bar = entry.lastIndexOf(u'|');
    // Example: "a.pdf|pdf" gives path "a.pdf" and type "pdf", unless a file named "a.pdf|pdf"
    // exists; lastIndexOf lets the path hold "|" as well.
    if (bar < 0 || QFileInfo(entry).isFile())
        return;
    *path = entry.left(bar);
    *type = entry.mid(bar + 1).trimmed();
}

QByteArray MimeMessage::textPart(const QString &text, const QByteArray &subtype, bool utf8Only, bool eightBit)
{
    // Latin-1 is used only when every character fits and ctUtf8 did not ask for UTF-8.
    const bool latin1 = !utf8Only && fitsLatin1(text);
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    bool ascii = true;
    qsizetype longest = 0, lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        // A NUL byte also rules out 7bit, and below it 8bit, since neither encoding allows NUL.
        if (c >= 0x80 || c == 0)
            ascii = false;
        if (c == '\n') {
            // For a line ended by a line feed, the byte before the line feed is not counted, so a
            // CRLF line counts only its content; 998 is the longest line the message format
            // allows.
            longest = qMax(longest, i - 1 - lineStart);
            lineStart = i + 1;
        }
    }
    longest = qMax(longest, bytes.size() - lineStart);
    QByteArray encoding = "7bit";
    if (!ascii || longest > 998)
        encoding = (eightBit && longest <= 998 && !bytes.contains('\0')) ? "8bit" : "quoted-printable";
    if (encoding == "8bit")
        m_eightBitUsed = true;
    QByteArray part = "Content-Type: text/" + subtype + "; charset=" + (latin1 ? "iso-8859-1" : "utf-8") +
                      "\r\n" + "Content-Transfer-Encoding: " + encoding + "\r\n\r\n";
    part += encoding == "quoted-printable" ? MimeText::QuotedPrintable(bytes) : bytes;
    return part;
}

bool MimeMessage::Build(const MimeContent &c, bool eightBit, QString *error)
{
    // Each Build starts from an empty segment list, and the 8bit flag reflects only this build.
    m_segments.clear();
    m_eightBitUsed = false;

    QByteArray head;
    head += MimeText::AddressHeader("From", {c.From});
    if (!c.To.isEmpty())
        head += MimeText::AddressHeader("To", c.To);
    if (!c.Cc.isEmpty())
        head += MimeText::AddressHeader("Cc", c.Cc);
    if (!MimeText::CleanHeaderValue(c.Subject).trimmed().isEmpty())
        head += MimeText::UnstructuredHeader("Subject", c.Subject);
    head += "Date: " + rfc5322Date(QDateTime::currentDateTime()) + "\r\n";
    const qsizetype at = c.From.Address.lastIndexOf(u'@');
    // The Message-ID domain is whatever follows the last "@" of the sender, or "localhost" when
    // there is none.
    const QString domain = at >= 0 ? c.From.Address.mid(at + 1) : QStringLiteral("localhost");
    head += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
            domain.toLatin1() + ">\r\n";
    // Indexed by TMailPriority; the empty entry at mpNormal is never written.
    static const char *const priorities[] = {"1 (Highest)", "2 (High)", "", "4 (Low)", "5 (Lowest)"};
    if (c.Priority != mpNormal)
        head += QByteArray("X-Priority: ") + priorities[c.Priority] + "\r\n";
    for (const auto &[name, value] : c.ExtraHeaders) {
        // An invalid or reserved extra header fails the whole build with a message rather than
        // being skipped.
        if (!MimeText::IsValidHeaderName(name)) {
            *error = _("The header name \"%1\" is not valid.").arg(name);
            return false;
        }
        if (isReservedHeader(name)) {
            *error = _("The header \"%1\" is written by the mailer itself.").arg(name);
            return false;
        }
        // An empty value would make an invalid header (an empty Reply-To, for example).
        if (MimeText::CleanHeaderValue(value).trimmed().isEmpty())
            continue;
        head += MimeText::UnstructuredHeader(name.toLatin1(), value);
    }
    head += "MIME-Version: 1.0\r\n";

    // The text: plain, HTML, or both as alternatives.
    const bool utf8Only = c.ContentType == ctUtf8;
    const QString body = MimeText::NormalizeLines(c.Body);
    QByteArray text;
    if (c.ContentType == ctHtml) {
        const QString html = MimeText::NormalizeLines(c.HtmlBody);
        // An empty plain body means the HTML part is sent alone; with both, the plain part comes
        // first, as multipart/alternative treats the last part as the preferred one.
        if (c.Body.isEmpty()) {
            text = textPart(html, "html", false, eightBit);
        } else {
            const QByteArray b = newBoundary();
            text = "Content-Type: multipart/alternative; boundary=\"" + b + "\"\r\n\r\n" + "--" + b + "\r\n" +
                   textPart(body, "plain", false, eightBit) + "\r\n--" + b + "\r\n" +
                   textPart(html, "html", false, eightBit) + "\r\n--" + b + "--\r\n";
        }
    } else {
        text = textPart(body, "plain", utf8Only, eightBit);
    }

    if (c.Attachments.isEmpty()) {
        // Without attachments the whole message is a single literal segment.
        m_segments.append({head + text, {}, {}, 0});
        return true;
    }

    // Every delimiter begins with its own CRLF, so a part keeps its last line end.
    const QByteArray b = newBoundary();
    QByteArray prefix = head + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n" +
                        "This is a multi-part message in MIME format.\r\n--" + b + "\r\n" + text;
    m_segments.append({prefix, {}, {}, 0});
    // Static, so the MIME database is set up once for all builds.
    static const QMimeDatabase mimeDb;
    for (const QString &entry : c.Attachments) {
        QString path, type;
        SplitAttachment(entry, &path, &type);
        QFile f(path);
        // Each file is opened here only to check that it can be read; its content is read later by
        // MimeReader.
        if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
            *error = _("The attachment \"%1\" cannot be read: %2")
                         .arg(path, QFileInfo(path).isDir() ? _("it is a folder") : f.errorString());
            return false;
        }
        QByteArray contentType;
        // Without a given type, the file extension decides; a type such as "pdf" becomes
        // "application/pdf"; a result that is empty or starts with "/" falls back to
        // application/octet-stream.
        if (type.isEmpty())
            contentType = mimeDb.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
        else if (type.contains(u'/'))
            contentType = cleanType(type);
        else
            contentType = "application/" + cleanType(type);
        if (contentType.isEmpty() || contentType.startsWith('/'))
            contentType = "application/octet-stream";
        const QString fileName = QFileInfo(path).fileName();
        QByteArray partHead =
            "\r\n--" + b + "\r\nContent-Type: " + contentType + ";\r\n" +
            MimeText::Parameter("name", fileName) +
            "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n" +
            MimeText::Parameter("filename", fileName) + "\r\n\r\n";
        m_segments.append({partHead, {}, {}, 0});
        // The size is recorded now because Size and MimeReader both rely on it: bytes added to the
        // file later are not sent, and a shorter file makes Next fail.
        m_segments.append({{}, path, entry, f.size()});
    }
    m_segments.append({"\r\n--" + b + "--\r\n", {}, {}, 0});
    return true;
}

qint64 MimeMessage::Size() const
{
    qint64 size = 0;
    // A file segment counts the base64 text it will become, so the total matches what Next returns
    // byte for byte.
    for (const Segment &s : m_segments)
        size += s.File.isEmpty() ? s.Data.size() : base64Size(s.FileSize);
    return size;
}

bool MimeReader::Next(QByteArray *chunk, QString *error)
{
    chunk->clear();
    // Past the last segment it returns true with an empty chunk.
    if (AtEnd())
        return true;
    const MimeMessage::Segment &s = m_message.Segments()[m_index];
    if (s.File.isEmpty()) {
        *chunk = s.Data;
        ++m_index;
        return true;
    }
    // The file is opened on the first chunk of its segment and kept open across calls until
    // FileSize bytes have been read.
    if (!m_file.isOpen()) {
        m_file.setFileName(s.File);
        m_fileDone = 0;
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = _("The attachment \"%1\" cannot be read: %2").arg(s.File, m_file.errorString());
            return false;
        }
    }
    // At most kChunkBytes per call, a multiple of 57 and so of 3, so every chunk except the last
    // encodes to whole lines without padding.
    const qint64 want = qMin(kChunkBytes, s.FileSize - m_fileDone);
    QByteArray raw(want, Qt::Uninitialized);
    qint64 got = 0;
    // read may return fewer bytes than asked, so it loops until the chunk is full or the file
    // yields nothing more.
    while (got < want) {
        const qint64 n = m_file.read(raw.data() + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    // A file that shrank since Build, or a read error, stops the stream; because the file is
    // closed, a further call reopens it and starts again from its first byte.
    if (got < want) {
        *error =
            _("The attachment \"%1\" cannot be read: %2")
                .arg(s.File, m_file.error() != QFile::NoError ? m_file.errorString()
                                                              : _("it became shorter while it was sent"));
        m_file.close();
        return false;
    }
    m_fileDone += got;
    const QByteArray enc = raw.toBase64();
    const qsizetype lines = (enc.size() + 75) / 76;
    chunk->resize(enc.size() + 2 * lines);
    char *out = chunk->data();
    // Splits the base64 text into 76-character lines, each followed by CRLF: 100 input bytes give
    // 136 characters, written as 76 plus CRLF and 60 plus CRLF.
    for (qsizetype pos = 0; pos < enc.size(); pos += 76) {
        const qsizetype n = qMin<qsizetype>(76, enc.size() - pos);
        std::memcpy(out, enc.constData() + pos, n);
        out[n] = '\r';
        out[n + 1] = '\n';
        out += n + 2;
    }
    // The segment index moves on only when the whole file has been sent; an empty file finishes on
    // its first call with an empty chunk.
    if (m_fileDone >= s.FileSize) {
        m_file.close();
        ++m_index;
    }
    return true;
}
