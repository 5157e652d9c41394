/*
 * Wraps the in-memory ini store with a read-only flag and a [Unicode] section. The factory
 * functions set the flag. CreateForWrite also switches the store to UTF-16LE and seeds [Unicode]
 * Encoding unless the value is already present. Save writes only for writable objects and raises
 * EWriteFileStreamError on a load or write failure.
 */
#include "unicodeinifile.h"

#include "versioninfo.h"
#include "writefilestreamerror.h"

#include <utility>

namespace {

const QString kUnicode = QStringLiteral("Unicode");
const QString kEncoding = QStringLiteral("Encoding");
const QString kUtf16LE = QStringLiteral("UTF-16LE");

} // namespace

TUnicodeIniFile::TUnicodeIniFile(const QString &FileName, bool ReadOnly)
    : TMemIniFile(FileName), FReadOnly(ReadOnly)
{
}

TUnicodeIniFile TUnicodeIniFile::CreateForRead(const QString &FileName)
{
    return TUnicodeIniFile(FileName, true);
}

TUnicodeIniFile TUnicodeIniFile::CreateForWrite(const QString &FileName, bool ClearEntries)
{
    TUnicodeIniFile ini(FileName, false);
    if (ClearEntries)
        ini.Clear();
    ini.SetEncoding(enUtf16LE);
    // A fresh or cleared file gets [Unicode] as its first section; a value already there stays.
    if (ClearEntries || !ini.SectionExists(kUnicode) || !ini.ValueExists(kUnicode, kEncoding))
        ini.WriteString(kUnicode, kEncoding, kUtf16LE);
    return ini;
}

TUnicodeIniFile::TUnicodeIniFile(TUnicodeIniFile &&other) noexcept
    : TMemIniFile(std::move(other)), FReadOnly(std::exchange(other.FReadOnly, true))
{
}

TUnicodeIniFile &TUnicodeIniFile::operator=(TUnicodeIniFile &&other) noexcept
{
    TMemIniFile::operator=(std::move(other));
    FReadOnly = std::exchange(other.FReadOnly, true);
    return *this;
}

TUnicodeIniFile::~TUnicodeIniFile() = default;

void TUnicodeIniFile::WriteProgramInfo(const QString &Ident, const QString &Value)
{
    WriteString(kUnicode, Ident, Value);
}

void TUnicodeIniFile::WriteProgramInfo()
{
    WriteProgramInfo(QStringLiteral("Program"), QString::fromUtf8(qvVersionRecord.internalName));
    WriteProgramInfo(QStringLiteral("Version"), QString::fromUtf8(qvVersionRecord.version));
}

void TUnicodeIniFile::Save()
{
    if (FReadOnly)
        return;
    // The load error itself becomes the exception's reason, and the file on disk stays as it is.
    if (!LoadError().isEmpty())
        throw EWriteFileStreamError(FileName(), LoadError());
    QString reason;
    // The reason UpdateFile reports becomes the exception's text.
    if (!UpdateFile(&reason))
        throw EWriteFileStreamError(FileName(), reason);
}

bool ReadFlagFromIni(const QString &FileName, const QString &Section, const QString &Ident, bool Default)
{
    // The temporary read-only object is destroyed right after the read and never saves.
    return TUnicodeIniFile::CreateForRead(FileName).ReadBool(Section, Ident, Default);
}
