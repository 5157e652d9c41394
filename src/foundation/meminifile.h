#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file held in memory: ordered sections of ordered lines, looked up ignoring
// letter case while names keep the case they were first written in. The line syntax,
// order and encodings are what the suite's other programs read, so they are kept exactly.
class TMemIniFile {
public:
    enum TEncoding { enAnsi, enUtf8, enUtf16LE, enUtf16BE };

    // Loads fileName when it exists. An absent file gives an empty store; a file that
    // exists but cannot be read also gives an empty store and sets LoadError().
    explicit TMemIniFile(const QString &fileName);
    virtual ~TMemIniFile() = default;
    TMemIniFile(const TMemIniFile &) = default;
    TMemIniFile(TMemIniFile &&) = default;
    TMemIniFile &operator=(const TMemIniFile &) = default;
    TMemIniFile &operator=(TMemIniFile &&) = default;

    QString FileName() const { return m_fileName; }
    TEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TEncoding encoding) { m_encoding = encoding; }
    // Why an existing file could not be read; empty when it was read or is absent.
    QString LoadError() const { return m_loadError; }
    bool Modified() const { return m_modified; }

    // Replaces the contents with the lines of a file's bytes (byte-order mark decides the encoding).
    void LoadFromBytes(const QByteArray &bytes);
    void SetText(const QString &text);
    // The file's lines as they are saved: header, lines, one empty line per section.
    QStringList GetLines() const;
    // Writes the whole store in its encoding (with byte-order mark for the UTF forms), replacing
    // the file atomically. Returns false and sets *error when it cannot.
    bool UpdateFile(QString *error = nullptr);

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    // Decimal; "0x.." (longer than two characters) or "$.." hexadecimal; anything else gives Default.
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    qint64 ReadInt64(const QString &Section, const QString &Ident, qint64 Default) const;
    void WriteInt64(const QString &Section, const QString &Ident, qint64 Value);
    // Stored as "1"/"0"; any non-zero number reads as true.
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    void WriteBool(const QString &Section, const QString &Ident, bool Value);

    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    // Every section in file order (a repeated name appears twice).
    QStringList ReadSections() const;
    // The key names of a section, in order.
    QStringList ReadSection(const QString &Section) const;
    // The lines of a section as stored ("name=value", or bare lines read from the file).
    QStringList ReadSectionValues(const QString &Section) const;
    void DeleteKey(const QString &Section, const QString &Ident);
    // Removes the section with its header.
    void EraseSection(const QString &Section);
    // Removes the lines of a section but keeps the section, empty, at its place.
    void EraseSectionValues(const QString &Section);
    void Clear();

    // The integer rules of the settings files, usable on any text.
    static bool ParseInt64(const QString &text, qint64 *value);
    static bool ParseInt32(const QString &text, int *value);

private:
    struct Section {
        Section() = default;
        explicit Section(const QString &sectionName) : name(sectionName) {}
        QString name;
        QStringList lines;
        // Case-folded key -> index of its first line, built on demand: long numbered lists
        // (Dir000, Dir001, ...) would otherwise make every write a scan of the section.
        mutable QHash<QString, int> keys;
        mutable bool keysValid = false;
    };

    int sectionIndex(const QString &name) const;
    static int lineIndex(const Section &section, const QString &ident);
    void load();

    QString m_fileName;
    TEncoding m_encoding = enAnsi;
    QString m_loadError;
    QList<Section> m_sections;
    bool m_modified = false;
};
