/*
 * Checks the INI classes. TMemIniFile holds lines in memory, parses text given to SetText and
 * answers reads and writes by section and key, ignoring case. TUnicodeIniFile adds loading and
 * saving. CreateForRead picks the encoding from a byte order mark, or Windows-1252 without one,
 * and never writes. CreateForWrite loads an existing file unless its second argument is true. Save
 * writes UTF-16LE with CRLF and a [Unicode] section naming the encoding. Saving is explicit, and a
 * failed save raises EWriteFileStreamError and leaves the old file as it was.
 */
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Prepends the UTF-16LE byte order mark to the encoded text, the form in which Save's output
// starts.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// The same, with the big-endian byte order mark.
QByteArray utf16be(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16BE);
    return QByteArray("\xFE\xFF", 2) + QByteArray(encoder.encode(text));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE inside a void helper return only from the helper, so the calling test goes
// on after a failed write.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The store as the file would hold it, with LF for readability.
QString dump(const TMemIniFile &ini)
{
    return ini.GetLines().join(QLatin1Char('\n'));
}

QString dumpOf(const QString &text)
{
    // A TMemIniFile with an empty name serves as a pure in-memory store.
    TMemIniFile ini{QString()};
    ini.SetText(text);
    return dump(ini);
}

} // namespace

class TestUnicodeIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The same text in four encodings must read back alike. The lookups use other letter cases to
    // show that case is ignored.
    void loadsByByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text = QStringLiteral("[S]\r\nName=Grüße € ÿ\r\n");
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << int(TMemIniFile::enUtf8);
        QTest::newRow("utf-16le") << utf16le(text) << int(TMemIniFile::enUtf16LE);
        QTest::newRow("utf-16be") << utf16be(text) << int(TMemIniFile::enUtf16BE);
        // No mark: Windows-1252 whatever the locale (0x80 is the euro sign there).
        QTest::newRow("windows-1252") << QByteArray("[S]\r\nName=Gr\xFC\xDF"
                                                    "e \x80 \xFF\r\n")
                                      << int(TMemIniFile::enAnsi);
    }
    void loadsByByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        writeFile(path, bytes);
        const auto ini = TUnicodeIniFile::CreateForRead(path);
        QCOMPARE(ini.ReadString(QStringLiteral("s"), QStringLiteral("name"), QString()),
                 QStringLiteral("Grüße € ÿ"));
        // Encoding() reports which of the four was detected, and LoadError stays empty in every
        // case.
        QCOMPARE(int(ini.Encoding()), encoding);
        QVERIFY(ini.LoadError().isEmpty());
    }

    // Rows show the normalizing parse. CR, LF and CRLF each end a line, and empty lines vanish.
    // Blanks and control characters are trimmed at line ends, around '=' and inside brackets. ';'
    // comments and lines before the first section are dropped, but a later ';' in a value is kept.
    // Only the first '=' splits. Each section is followed by one empty line, which dump shows as a
    // final line feed.
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("crlf") << QStringLiteral("[A]\r\nx=1\r\ny=2\r\n") << QStringLiteral("[A]\nx=1\ny=2\n");
        QTest::newRow("lf") << QStringLiteral("[A]\nx=1\ny=2") << QStringLiteral("[A]\nx=1\ny=2\n");
        QTest::newRow("cr") << QStringLiteral("[A]\rx=1\ry=2\r") << QStringLiteral("[A]\nx=1\ny=2\n");
        QTest::newRow("mixed") << QStringLiteral("[A]\r\n\rx=1\n\r\ny=2")
                               << QStringLiteral("[A]\nx=1\ny=2\n");
        QTest::newRow("blanks around equals")
            << QStringLiteral("[A]\nname = value\n") << QStringLiteral("[A]\nname=value\n");
        QTest::newRow("control characters trimmed")
            << QStringLiteral("\t [A] \x01\n\x1f\tk\t=\tv w \x0b\n") << QStringLiteral("[A]\nk=v w\n");
        QTest::newRow("blank inside header")
            << QStringLiteral("[  My Section ]\nk=v") << QStringLiteral("[My Section]\nk=v\n");
        QTest::newRow("comments and empty lines")
            << QStringLiteral("; top\n[A]\n\n ; note\nk=v;x\n") << QStringLiteral("[A]\nk=v;x\n");
        QTest::newRow("lines before first section dropped")
            << QStringLiteral("x=1\nbare\n[A]\ny=2") << QStringLiteral("[A]\ny=2\n");
        QTest::newRow("bare line kept")
            << QStringLiteral("[A]\n  just text  \n") << QStringLiteral("[A]\njust text\n");
        QTest::newRow("line starting with equals")
            << QStringLiteral("[A]\n = v\n") << QStringLiteral("[A]\n=v\n");
        QTest::newRow("value keeps later equals")
            << QStringLiteral("[A]\nk = a = b\n") << QStringLiteral("[A]\nk=a = b\n");
        QTest::newRow("duplicate section kept")
            << QStringLiteral("[A]\nk=1\n[a]\nk=2\n") << QStringLiteral("[A]\nk=1\n\n[a]\nk=2\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dumpOf(text), expected);
    }

    void looksUpIgnoringCase()
    {
        TMemIniFile ini{QString()};
        // Of two keys that differ only in case, the first wins. An empty name is a valid key, and
        // a bare line has no key. Of two sections that differ in case, only the first is searched,
        // yet ReadSections lists both.
        ini.SetText(QStringLiteral("[Main]\nKey=first\nkey=second\n=empty name\nbare\n[MAIN]\nOther=x\n"));
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("KEY"), QStringLiteral("d")),
                 QStringLiteral("first"));
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QString(), QStringLiteral("d")),
                 QStringLiteral("empty name"));
        // The second section of the same name cannot be reached.
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Other"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QVERIFY(!ini.ValueExists(QStringLiteral("main"), QStringLiteral("other")));
        QVERIFY(!ini.ValueExists(QStringLiteral("main"), QStringLiteral("bare")));
        QVERIFY(ini.ValueExists(QStringLiteral("MAIN"), QStringLiteral("kEy")));
        QVERIFY(ini.SectionExists(QStringLiteral("mAiN")));
        QVERIFY(!ini.SectionExists(QStringLiteral("Nope")));
        QCOMPARE(ini.ReadString(QStringLiteral("Nope"), QStringLiteral("Key"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ini.ReadSections(), QStringList({QStringLiteral("Main"), QStringLiteral("MAIN")}));
        // ReadSection gives key names, including the empty one but not the bare line.
        // ReadSectionValues gives the raw lines, bare one included.
        QCOMPARE(ini.ReadSection(QStringLiteral("main")),
                 QStringList({QStringLiteral("Key"), QStringLiteral("key"), QString()}));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("main")),
                 QStringList({QStringLiteral("Key=first"), QStringLiteral("key=second"),
                              QStringLiteral("=empty name"), QStringLiteral("bare")}));
    }

    void writesInPlaceKeepingFirstCase()
    {
        TMemIniFile ini{QString()};
        ini.SetText(QStringLiteral("[Main]\nAlpha=1\nBeta=2\n[Other]\nX=1\n"));
        // A write changes the first matching line and keeps its case. A new key goes to the end of
        // its section, before the empty line, and a new section is appended. The value keeps its
        // blanks.
        ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("ALPHA"), QStringLiteral("new"));
        ini.WriteString(QStringLiteral("main"), QStringLiteral("Gamma"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("Third"), QStringLiteral("Y"), QStringLiteral(" spaced "));
        QCOMPARE(
            dump(ini),
            QStringLiteral("[Main]\nAlpha=new\nBeta=2\nGamma=3\n\n[Other]\nX=1\n\n[Third]\nY= spaced \n"));
        QCOMPARE(ini.ReadString(QStringLiteral("third"), QStringLiteral("y"), QString()),
                 QStringLiteral(" spaced "));
    }

    void lineBreaksInValuesStayOnOneLine()
    {
        // Otherwise "x\n[Evil]" would come back as a section of its own.
        TMemIniFile ini{QString()};
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("x\r\n[Evil]\nk2=y\rz"));
        TMemIniFile reread{QString()};
        reread.SetText(ini.GetLines().join(QLatin1String("\r\n")));
        // Each CR, LF or CRLF in the value becomes one blank, so x, CRLF, [Evil] reads back as "x
        // [Evil]" inside a single key.
        QCOMPARE(reread.ReadSections(), QStringList({QStringLiteral("A")}));
        QCOMPARE(reread.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
                 QStringLiteral("x [Evil] k2=y z"));
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<qint64>("asInt64");
        QTest::addColumn<bool>("asBool");
        // Defaults: 7, 77, true.
        QTest::newRow("decimal") << QStringLiteral("42") << 42 << qint64(42) << true;
        QTest::newRow("negative") << QStringLiteral("-5") << -5 << qint64(-5) << true;
        QTest::newRow("plus") << QStringLiteral("+5") << 5 << qint64(5) << true;
        QTest::newRow("zero") << QStringLiteral("0") << 0 << qint64(0) << false;
        QTest::newRow("0x") << QStringLiteral("0x1F") << 31 << qint64(31) << true;
        QTest::newRow("0X") << QStringLiteral("0X1f") << 31 << qint64(31) << true;
        QTest::newRow("dollar") << QStringLiteral("$1f") << 31 << qint64(31) << true;
        QTest::newRow("negative dollar") << QStringLiteral("-$10") << -16 << qint64(-16) << true;
        QTest::newRow("bare 0x") << QStringLiteral("0x") << 7 << qint64(77) << true;
        QTest::newRow("bare dollar") << QStringLiteral("$") << 7 << qint64(77) << true;
        QTest::newRow("trailing letters") << QStringLiteral("12abc") << 7 << qint64(77) << true;
        QTest::newRow("word") << QStringLiteral("yes") << 7 << qint64(77) << true;
        QTest::newRow("empty") << QString() << 7 << qint64(77) << true;
        QTest::newRow("inner blank") << QStringLiteral("1 2") << 7 << qint64(77) << true;
        QTest::newRow("two is true") << QStringLiteral("2") << 2 << qint64(2) << true;
        QTest::newRow("beyond 32 bits") << QStringLiteral("5000000000") << 7 << qint64(5000000000) << true;
        QTest::newRow("int32 max") << QStringLiteral("2147483647") << 2147483647 << qint64(2147483647)
                                   << true;
        QTest::newRow("int32 min") << QStringLiteral("-2147483648") << int(-2147483647 - 1)
                                   << qint64(-2147483648LL) << true;
        QTest::newRow("hex wraps in 32 bits")
            << QStringLiteral("$FFFFFFFF") << -1 << qint64(0xFFFFFFFFLL) << true;
        QTest::newRow("int64 max") << QStringLiteral("9223372036854775807") << 7
                                   << qint64(9223372036854775807LL) << true;
        QTest::newRow("int64 overflow") << QStringLiteral("9223372036854775808") << 7 << qint64(77) << true;
        QTest::newRow("int64 hex") << QStringLiteral("0x7FFFFFFFFFFFFFFF") << 7
                                   << qint64(0x7FFFFFFFFFFFFFFFLL) << true;
        QTest::newRow("hex too long") << QStringLiteral("$10000000000000000") << 7 << qint64(77) << true;
    }
    void readsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, asInt);
        QFETCH(qint64, asInt64);
        QFETCH(bool, asBool);
        TMemIniFile ini{QString()};
        // Writing through WriteString lets the raw text reach the readers unchanged.
        ini.WriteString(QStringLiteral("N"), QStringLiteral("v"), text);
        QCOMPARE(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("v"), 7), asInt);
        QCOMPARE(ini.ReadInt64(QStringLiteral("N"), QStringLiteral("v"), 77), asInt64);
        QCOMPARE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("v"), true), asBool);
    }

    void writesNumbersAndBooleans()
    {
        TMemIniFile ini{QString()};
        ini.WriteInteger(QStringLiteral("N"), QStringLiteral("i"), -12);
        ini.WriteInt64(QStringLiteral("N"), QStringLiteral("l"), -9000000000LL);
        ini.WriteBool(QStringLiteral("N"), QStringLiteral("t"), true);
        ini.WriteBool(QStringLiteral("N"), QStringLiteral("f"), false);
        // Numbers are stored in decimal and booleans as 1 and 0.
        QCOMPARE(dump(ini), QStringLiteral("[N]\ni=-12\nl=-9000000000\nt=1\nf=0\n"));
        // A missing key gives the default.
        QCOMPARE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("missing"), true), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("f"), true), false);
    }

    void deletesAndErases()
    {
        TMemIniFile ini{QString()};
        ini.SetText(QStringLiteral("[A]\nk=1\nj=2\n[B]\nx=1\n[C]\ny=1\n"));
        // DeleteKey removes one line, and EraseSection removes a whole section with its empty
        // line. EraseSectionValues keeps the header and its empty line. Missing names are ignored.
        ini.DeleteKey(QStringLiteral("a"), QStringLiteral("K"));
        ini.DeleteKey(QStringLiteral("a"), QStringLiteral("nope"));
        ini.EraseSection(QStringLiteral("b"));
        ini.EraseSectionValues(QStringLiteral("c"));
        ini.EraseSectionValues(QStringLiteral("missing"));
        QCOMPARE(dump(ini), QStringLiteral("[A]\nj=2\n\n[C]\n"));
        QVERIFY(ini.SectionExists(QStringLiteral("C")));
        ini.Clear();
        QVERIFY(ini.ReadSections().isEmpty());
    }

    void lookupsFollowDeletes()
    {
        TMemIniFile ini{QString()};
        ini.SetText(QStringLiteral("[A]\nk=1\nx=2\nK=3\ny=4\n"));
        // y is read before and after the delete to check that lookups still find it once the lines
        // have moved up.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("y"), QString()), QStringLiteral("4"));
        ini.DeleteKey(QStringLiteral("A"), QStringLiteral("k"));
        // The second line of the same key comes forward; later lines moved up.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("3"));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("y"), QString()), QStringLiteral("4"));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("5"));
        ini.EraseSectionValues(QStringLiteral("A"));
        QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("6"));
        // After the erase, x and X are the same key, so the second write replaces the first and
        // keeps the lower-case name.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("7"));
        QCOMPARE(dump(ini), QStringLiteral("[A]\nx=7\n"));
        // 3000 keys check lookups in a large section. ReadSection counts them plus x, giving 3001.
        for (int i = 0; i < 3000; ++i)
            ini.WriteInteger(QStringLiteral("A"), QStringLiteral("Dir%1").arg(i, 3, 10, QLatin1Char('0')), i);
        QCOMPARE(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("dir2999"), -1), 2999);
        QCOMPARE(ini.ReadSection(QStringLiteral("A")).size(), 3001);
    }

    void savesUtf16WithHeaderFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillbox.ini"));
        // For a new file [Unicode] comes first, and WriteProgramInfo adds its pairs there after
        // Encoding. Modified is false after Save.
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Quillbox"));
        ini.WriteProgramInfo(QStringLiteral("Version"), QStringLiteral("4.7.5.0"));
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Path"), QStringLiteral("/home/ü"));
        ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Flag"), true);
        ini.Save();
        QCOMPARE(readFile(path),
                 utf16le(QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Quillbox\r\n"
                                        "Version=4.7.5.0\r\n\r\n[Main]\r\nPath=/home/ü\r\n"
                                        "Flag=1\r\n\r\n")));
        QVERIFY(!ini.Modified());
    }

    void programInfoFromVersionRecord()
    {
        QTemporaryDir dir;
        auto ini = TUnicodeIniFile::CreateForWrite(dir.filePath(QStringLiteral("p.ini")), true);
        // Without arguments WriteProgramInfo fills Program with this test executable's name and
        // Version with four dot-separated parts.
        ini.WriteProgramInfo();
        QCOMPARE(ini.ReadString(QStringLiteral("Unicode"), QStringLiteral("Program"), QString()),
                 QStringLiteral("tst_unicodeinifile"));
        QCOMPARE(ini.ReadString(QStringLiteral("Unicode"), QStringLiteral("Version"), QString()).count(u'.'),
                 3);
    }

    void ansiFileIsRewrittenAsUtf16()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.ini"));
        writeFile(path, QByteArray("[Old]\r\nName = M\xFCller\r\n"));
        {
            // A file without a byte order mark is read as Windows-1252 and rewritten in UTF-16LE.
            // The missing [Unicode] section is appended at the end.
            auto ini = TUnicodeIniFile::CreateForWrite(path, false);
            ini.Save();
        }
        QCOMPARE(readFile(path), utf16le(QStringLiteral(
                                     "[Old]\r\nName=Müller\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n")));
    }

    void existingEncodingValueStays()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u8.ini"));
        writeFile(path, QByteArray("[Unicode]\nEncoding=UTF-8\n[A]\nk=v\n"));
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // An existing Encoding value is kept as it is, although the file is now saved in UTF-16LE.
        ini.Save();
        QCOMPARE(readFile(path),
                 utf16le(QStringLiteral("[Unicode]\r\nEncoding=UTF-8\r\n\r\n[A]\r\nk=v\r\n\r\n")));
    }

    void missingEncodingKeyIsAdded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ini"));
        writeFile(path, QByteArray("[A]\nk=v\n[unicode]\nProgram=X\n"));
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // The section is found ignoring case and keeps its lower-case name, and Encoding is added
        // at its end.
        ini.Save();
        QCOMPARE(readFile(path), utf16le(QStringLiteral("[A]\r\nk=v\r\n\r\n[unicode]\r\nProgram=X\r\n"
                                                        "Encoding=UTF-16LE\r\n\r\n")));
    }

    void clearEntriesStartsWithUnicode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.ini"));
        writeFile(path,
                  utf16le(QStringLiteral("[A]\r\nk=v\r\n[Unicode]\r\nEncoding=UTF-8\r\nProgram=X\r\n")));
        // With true the loaded entries are dropped, old [Unicode] values included, and the file
        // starts over with [Unicode] first.
        auto ini = TUnicodeIniFile::CreateForWrite(path, true);
        ini.WriteString(QStringLiteral("B"), QStringLiteral("n"), QStringLiteral("1"));
        ini.Save();
        QCOMPARE(readFile(path),
                 utf16le(QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[B]\r\nn=1\r\n\r\n")));
    }

    void erasedSectionKeepsHeaderAndEmptyLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("e.ini"));
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        ini.WriteString(QStringLiteral("Dirs"), QStringLiteral("Dir000"), QStringLiteral("/a"));
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("k"), QStringLiteral("v"));
        // The erased section keeps its header and its empty line in the saved file.
        ini.EraseSectionValues(QStringLiteral("dirs"));
        ini.Save();
        QCOMPARE(readFile(path), utf16le(QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[Dirs]\r\n\r\n"
                                                        "[Last]\r\nk=v\r\n\r\n")));
    }

    void readOnlyNeverWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.ini"));
        const QByteArray original("[A]\nk=v\n");
        writeFile(path, original);
        {
            auto ini = TUnicodeIniFile::CreateForRead(path);
            // A read-only instance takes writes in memory, but Save leaves the file untouched. A
            // missing file loads empty, without error, and is not created.
            ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("changed"));
            ini.Save();
            QVERIFY(ini.ReadOnly());
        }
        QCOMPARE(readFile(path), original);
        const QString absent = dir.filePath(QStringLiteral("absent.ini"));
        {
            auto ini = TUnicodeIniFile::CreateForRead(absent);
            QVERIFY(ini.ReadSections().isEmpty());
            QVERIFY(ini.LoadError().isEmpty());
        }
        QVERIFY(!QFile::exists(absent));
    }

    void destructorDoesNotSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.ini"));
        {
            auto ini = TUnicodeIniFile::CreateForWrite(path, false);
            // The write stays in memory, and leaving the scope without Save creates no file.
            ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        }
        QVERIFY(!QFile::exists(path));
    }

    void failedSaveRaisesWriteError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/x.ini"));
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        try {
            // The folder is missing, so Save throws. The message names the path, what() gives the
            // same text as UTF-8, and Reason is not empty.
            ini.Save();
            QFAIL("no error raised");
        } catch (const EWriteFileStreamError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Error writing to \"%1\"").arg(path));
            QCOMPARE(QString::fromUtf8(e.what()), e.Message());
            QVERIFY(!e.Reason().isEmpty());
        }
        // No file is left behind, and a second Save throws again.
        QVERIFY(!QFile::exists(path));
        QVERIFY_THROWS_EXCEPTION(EWriteFileStreamError, ini.Save());
    }

    void fullDiskKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.ini"));
        const QByteArray original = utf16le(QStringLiteral("[A]\r\nk=old\r\n\r\n"));
        writeFile(path, original);
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // 2000 keys make the file far larger than the 4096-byte limit set below.
        for (int i = 0; i < 2000; ++i)
            ini.WriteString(QStringLiteral("A"), QStringLiteral("Key%1").arg(i), QStringLiteral("value"));

        // A file size limit makes the write fail as a full disk would.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. The
        // signal is ignored while the limit holds, so the write fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool raised = false;
        try {
            ini.Save();
        } catch (const EWriteFileStreamError &) {
            raised = true;
        }
        // The limit and the handler are restored before the checks, because a failing QVERIFY
        // returns at once.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(raised);
        // The old file is unchanged and no extra file is left in the folder, so a failed Save does
        // not write over the file in place.
        QCOMPARE(readFile(path), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("full.ini")}));
    }

    void unreadableFileIsNotOverwritten()
    {
        // A folder in place of the file stands for any file that exists but cannot be read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(path));
        // The load error is kept and makes Save throw rather than replace content that could not
        // be read. The folder is still there afterwards.
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        QVERIFY(!ini.LoadError().isEmpty());
        QVERIFY_THROWS_EXCEPTION(EWriteFileStreamError, ini.Save());
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!TUnicodeIniFile::CreateForRead(path).LoadError().isEmpty());
    }

    void savesThroughSymlinkAndKeepsMode()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("link.ini"));
        writeFile(target, QByteArray("[A]\nk=v\n"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(target, link));
        // Save writes through the link to its target, keeps the link and keeps the target's
        // owner-only permissions. The user bits are masked out because Qt's user flags follow the
        // running user.
        auto ini = TUnicodeIniFile::CreateForWrite(link, false);
        ini.Save();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target),
                 utf16le(QStringLiteral("[A]\r\nk=v\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n")));
        const auto mode = QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(mode, QFile::ReadOwner | QFile::WriteOwner);
    }

    void readsFlagFromOtherFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        // ReadFlagFromIni reads one boolean from another file, matching names without regard to
        // case. 1 and 0 decide it, while non-numeric text, a missing key or a missing file give
        // the default.
        QTest::newRow("set") << QByteArray("[Config]\nDarkMode=1\n") << false << true;
        QTest::newRow("cleared") << QByteArray("[Config]\nDarkMode=0\n") << true << false;
        QTest::newRow("not numeric") << QByteArray("[Config]\nDarkMode=on\n") << true << true;
        QTest::newRow("absent key") << QByteArray("[Config]\n") << false << false;
        QTest::newRow("absent file") << QByteArray() << true << true;
    }
    void readsFlagFromOtherFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvane.cfg"));
        // For the empty row no file is written, and the read must not create one.
        if (!content.isEmpty())
            writeFile(path, content);
        QCOMPARE(ReadFlagFromIni(path, QStringLiteral("config"), QStringLiteral("darkmode"), defaultValue),
                 expected);
        QCOMPARE(QFile::exists(path), !content.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUnicodeIniFile)
#include "tst_unicodeinifile.moc"
