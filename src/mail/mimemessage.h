#pragma once

#include "mailer.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// What goes into a message.
struct MimeContent {
    TMailAddress From;
    TMailAddresses To, Cc; // blind copies never appear in the message
    QString Subject;
    QStringList Body, HtmlBody;
    TContentType ContentType = ctAscii;
    TMailPriority Priority = mpNormal;
    QList<QPair<QString, QString>> ExtraHeaders;
    QStringList Attachments; // "path" or "path|type"
};

// A MIME message held as texts in memory and attachment files that are read, base64-encoded,
// only while the message is written out, so a large attachment never sits in memory whole.
class MimeMessage {
public:
    // Builds the message; `eightBit` allows 8bit text parts (the server offers 8BITMIME).
    // False with *error when an attachment cannot be read, a header is invalid, ...
    bool Build(const MimeContent &content, bool eightBit, QString *error);

    // Exact size of the message in bytes (before dot-stuffing).
    qint64 Size() const;
    // A text part uses the 8bit transfer encoding (send with BODY=8BITMIME).
    bool UsesEightBit() const { return m_eightBitUsed; }

    struct Segment {
        QByteArray Data; // text as it stands, or
        QString File;    // a file written as base64 lines
        QString Entry;   // the attachment entry (for messages)
        qint64 FileSize = 0;
    };
    const QList<Segment> &Segments() const { return m_segments; }

    // The content type of an attachment entry and its path.
    static void SplitAttachment(const QString &entry, QString *path, QString *type);

private:
    QByteArray textPart(const QString &text, const QByteArray &subtype, bool utf8Only, bool eightBit);

    QList<Segment> m_segments;
    bool m_eightBitUsed = false;
};

// Reads a built message as chunks of about 64 KiB.
class MimeReader {
public:
    explicit MimeReader(const MimeMessage &message) : m_message(message) {}
    bool AtEnd() const { return m_index >= m_message.Segments().size(); }
    // The next chunk; false with *error when an attachment cannot be read as it was when built.
    bool Next(QByteArray *chunk, QString *error);

private:
    const MimeMessage &m_message;
    qsizetype m_index = 0;
    QFile m_file;
    qint64 m_fileDone = 0;
};
