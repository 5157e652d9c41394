/*
 * Tests HistoryList, a capped list of recent strings kept newest first, and HistoryComboBox, which
 * shows such a list in an editable combo box. Adding puts a text on top, replaces an entry equal
 * to it ignoring case, ignores blank text and drops the oldest entry past the cap. The list loads
 * from and saves to one ini section as numbered keys, leaving other keys and sections as they
 * were. The file tests build UTF-16LE files with a byte order mark by hand and read the saved
 * bytes back to compare the exact text.
 */
#include "dialogs/historycombobox.h"
#include "dialogs/historylist.h"
#include "foundation/unicodeinifile.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using qv::HistoryList;

namespace {

// Writes the FF FE byte order mark, then the string's 16-bit code units in the machine's byte
// order; "ab" gives 2 + 2 * 2 = 6 bytes.
QByteArray utf16File(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// QVERIFY returns only from this helper, so a failed open is recorded but the calling test carries
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file yields an empty array, which then fails the byte order mark check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestHistoryList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows run against a cap of 4. "/tmp/" and "/tmp" both stay, so entries are compared as text,
    // not as paths; with a case-only duplicate the newly added spelling replaces the old one;
    // adding "5" to four entries drops "4".
    void addKeepsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new on top") << QStringList{u"b"_s, u"c"_s} << "a"
                                    << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("existing moves up")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << "c" << QStringList{u"c"_s, u"a"_s, u"b"_s};
        QTest::newRow("other text") << QStringList{u"/Home/X"_s, u"/tmp"_s} << "/tmp/"
                                    << QStringList{u"/tmp/"_s, u"/Home/X"_s, u"/tmp"_s};
        QTest::newRow("other case wins") << QStringList{u"a"_s, u"Mail.Example.COM"_s} << "mail.example.com"
                                         << QStringList{u"mail.example.com"_s, u"a"_s};
        QTest::newRow("empty ignored") << QStringList{u"a"_s} << "" << QStringList{u"a"_s};
        QTest::newRow("blanks ignored") << QStringList{u"a"_s} << "   " << QStringList{u"a"_s};
        QTest::newRow("oldest drops out") << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s} << "5"
                                          << QStringList{u"5"_s, u"1"_s, u"2"_s, u"3"_s};
    }
    void addKeepsNewestFirst()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, added);
        QFETCH(QStringList, expected);
        HistoryList h(4);
        h.setItems(start);
        h.add(added);
        QCOMPARE(h.items(), expected);
    }

    // Empty and blank entries go, "ABC" is dropped as a case-insensitive duplicate of the earlier
    // "Abc" (here the first spelling wins), and of Abc, x, y, z only the first three fit a cap of
    // 3. Lowering the cap to 2 then cuts from the oldest end.
    void setItemsDropsEmptyDuplicatesAndExcess()
    {
        HistoryList h(3);
        h.setItems({u""_s, u"Abc"_s, u"x"_s, u"ABC"_s, u" "_s, u"y"_s, u"z"_s});
        QCOMPARE(h.items(), (QStringList{u"Abc"_s, u"x"_s, u"y"_s}));
        h.setMaxCount(2);
        QCOMPARE(h.items(), (QStringList{u"Abc"_s, u"x"_s}));
    }

    void loadReadsNumberedKeysInOrder()
    {
        // Keys match their prefix regardless of case and are ordered by number, so "history10"
        // comes after "History2" although it sorts first as text.
        TMemIniFile ini(QString{});
        ini.SetText(QStringLiteral("[Dest]\r\nFilter=*.txt\r\nHistory2=c\r\nHistory0=a\r\nhistory10=k\r\n"
                                   "History1=\r\nHistoryX=no\r\nHistory3=A\r\nOther5=no\r\n"));
        HistoryList h;
        h.load(ini, QStringLiteral("Dest"));
        // Gaps and empty values skipped, "A" a duplicate of "a", other keys not taken.
        QCOMPARE(h.items(), (QStringList{u"a"_s, u"c"_s, u"k"_s}));
    }

    // Loading collects old0, old1, old2 and old7 despite the gap from 3 to 6. Saving removes every
    // History key of the section, including History7 beyond the new count, keeps "Keep" ahead of
    // the new keys, leaves "[Other]" untouched and writes UTF-16LE again with its mark and the
    // non-ASCII text intact.
    void saveReplacesOnlyTheHistoryKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Handcrate.ini"));
        writeFile(path, utf16File(QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n"
                                                 "[Destination]\r\nHistory0=old0\r\nKeep=yes\r\n"
                                                 "History1=old1\r\nHistory2=old2\r\nHistory7=old7\r\n"
                                                 "[Other]\r\nHistory0=stay\r\n")));
        HistoryList h;
        h.loadFromFile(path, QStringLiteral("Destination"));
        QCOMPARE(h.items(), (QStringList{u"old0"_s, u"old1"_s, u"old2"_s, u"old7"_s}));
        h.setItems({QStringLiteral("/media/Ünïcode"), QStringLiteral("/srv")});
        h.saveToFile(path, QStringLiteral("Destination"));

        const QByteArray bytes = readFile(path);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // Skips the two mark bytes; each remaining pair of bytes is one code unit.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        // The saved text ends each section with an empty line.
        QCOMPARE(text, QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                                      "[Destination]\r\nKeep=yes\r\n"
                                      "History0=/media/Ünïcode\r\nHistory1=/srv\r\n\r\n"
                                      "[Other]\r\nHistory0=stay\r\n\r\n"));
    }

    // The arguments are the cap, the key prefix and the digit count, so numbers are zero-padded to
    // three digits; a list built with the same settings reads the keys back in order.
    void paddedKeysAndOwnPrefix()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvane.ini"));
        HistoryList h(10, QStringLiteral("Address"), 3);
        h.setItems({u"a@example.org"_s, u"b@example.org"_s});
        h.saveToFile(path, QStringLiteral("MailTo"));
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
        QCOMPARE(ini.ReadSection(QStringLiteral("MailTo")), (QStringList{u"Address000"_s, u"Address001"_s}));
        QCOMPARE(ini.ReadString(QStringLiteral("MailTo"), QStringLiteral("Address001"), QString()),
                 QStringLiteral("b@example.org"));
        HistoryList back(10, QStringLiteral("Address"), 3);
        back.loadFromFile(path, QStringLiteral("MailTo"));
        QCOMPARE(back.items(), h.items());
    }

    // Loading a file that does not exist clears the items set before rather than keeping them.
    void missingFileGivesEmptyHistory()
    {
        QTemporaryDir dir;
        HistoryList h;
        h.setItems({u"x"_s});
        h.loadFromFile(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("S"));
        QVERIFY(h.isEmpty());
    }

    // With a cap of 3, adding "SMTP.B.org" replaces "smtp.b.org" on top while the edit text stays
    // as typed; adding "c" and "d" then pushes "smtp.a.org" out. A box loaded from the saved file
    // fills its list but shows no current text until an index is chosen.
    void comboBoxShowsTheHistoryAndKeepsTheEditText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvane.ini"));
        qv::HistoryComboBox box;
        box.setMaxHistory(3);
        box.setItems({u"smtp.a.org"_s, u"smtp.b.org"_s});
        box.setEditText(QStringLiteral("SMTP.B.org"));
        box.addCurrentText();
        QCOMPARE(box.currentText(), QStringLiteral("SMTP.B.org"));
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemText(0), QStringLiteral("SMTP.B.org"));
        QCOMPARE(box.itemText(1), QStringLiteral("smtp.a.org"));

        box.setEditText(QStringLiteral("c"));
        box.addCurrentText();
        box.setEditText(QStringLiteral("d"));
        box.addCurrentText();
        QCOMPARE(box.items(), (QStringList{u"d"_s, u"c"_s, u"SMTP.B.org"_s}));
        box.saveToFile(path, QStringLiteral("SmtpServer"));

        qv::HistoryComboBox other;
        other.loadFromFile(path, QStringLiteral("SmtpServer"));
        QCOMPARE(other.items(), (QStringList{u"d"_s, u"c"_s, u"SMTP.B.org"_s}));
        QCOMPARE(other.currentText(), QString());
        other.setCurrentIndex(2);
        QCOMPARE(other.currentText(), QStringLiteral("SMTP.B.org"));
    }
};

QTEST_MAIN(TestHistoryList)
#include "tst_historylist.moc"
