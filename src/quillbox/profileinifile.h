#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Thunderbird's profiles.ini and installs.ini, edited line by line: Thunderbird and other
// tools read these files too, so everything not changed on purpose (encoding, byte-order mark,
// line ends, blank lines, comments, section order, unknown keys) stays byte for byte.
class ProfileIniFile {
public:
    enum Encoding { enAnsi, enUtf8, enUtf16LE, enUtf16BE };

    // Decodes bytes: a byte-order mark decides; without one `fallback` when given, else UTF-8
    // when the bytes are valid UTF-8 (plain ASCII included), else the ANSI code page.
    void loadBytes(const QByteArray &bytes, const Encoding *fallback = nullptr);
    // false with *error when the file cannot be read.
    bool load(const QString &fileName, QString *error = nullptr, const Encoding *fallback = nullptr);

    Encoding encoding() const { return m_encoding; }
    bool hasBom() const { return m_bom; }

    // Section names in file order (a repeated name appears twice).
    QStringList sections() const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Names ignore letter case; the first section and the first key of a name count.
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // A number; anything else gives the default.
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;
    // Replaces the value of an existing key in place, or adds the key after the section's last
    // entry, or appends the section.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The file's bytes; false with *error when a character has no form in the file's encoding
    // (it is never replaced by "?").
    bool toBytes(QByteArray *bytes, QString *error = nullptr) const;
    // Replaces the file atomically.
    bool save(const QString &fileName, QString *error = nullptr) const;

private:
    struct Line {
        QString text;
        QString eol; // the line's own terminator; empty for a last line without one
    };

    int sectionLine(const QString &section) const; // index of its header line, -1 if none
    int keyLine(int header, const QString &key) const;
    QString defaultEol() const;

    QList<Line> m_lines;
    Encoding m_encoding = enUtf8;
    bool m_bom = false;
};
