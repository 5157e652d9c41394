#pragma once

#include "meminifile.h"

// The settings-file class of all programs: saves UTF-16LE with byte-order mark and CR LF,
// and keeps a [Unicode] section telling the suite's other programs how the file is encoded.
//
//     auto ini = TUnicodeIniFile::CreateForWrite(path, false);
//     ini.WriteString(u"Options"_s, u"Dest"_s, dest);
//     ini.Save(); // raises EWriteFileStreamError
//
// The destructor never writes: an object dropped on an error path (or while an exception
// unwinds) must not replace a good file with half-updated settings. Call Save() (or Close())
// to write; a read-only object never writes.
class TUnicodeIniFile : public TMemIniFile {
public:
    // Loads the file if it exists; nothing is ever saved.
    static TUnicodeIniFile CreateForRead(const QString &FileName);
    // Loads the file if it exists (dropping its entries when ClearEntries), switches the
    // encoding to UTF-16LE and makes sure [Unicode] Encoding exists.
    static TUnicodeIniFile CreateForWrite(const QString &FileName, bool ClearEntries);

    TUnicodeIniFile(TUnicodeIniFile &&other) noexcept;
    TUnicodeIniFile &operator=(TUnicodeIniFile &&other) noexcept;
    TUnicodeIniFile(const TUnicodeIniFile &) = delete;
    TUnicodeIniFile &operator=(const TUnicodeIniFile &) = delete;
    ~TUnicodeIniFile() override;

    bool ReadOnly() const { return FReadOnly; }

    // Writes Ident=Value into [Unicode], e.g. Program and Version of the writing program.
    void WriteProgramInfo(const QString &Ident, const QString &Value);
    // Writes [Unicode] Program and Version from the running executable's version record.
    void WriteProgramInfo();

    // Replaces the file with the whole store (atomically). Raises EWriteFileStreamError
    // ("Error writing to "<file>"") when the file cannot be created or written, and also
    // when the existing file could not be read on opening, rather than overwrite it blindly.
    // Does nothing for a read-only object.
    void Save();
    // The end of a writing session: saves as Save() does.
    void Close() { Save(); }

private:
    TUnicodeIniFile(const QString &FileName, bool ReadOnly);

    bool FReadOnly = true;
};

// Reads one boolean from another program's settings file without keeping the file open.
bool ReadFlagFromIni(const QString &FileName, const QString &Section, const QString &Ident, bool Default);
