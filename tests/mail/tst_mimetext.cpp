// Encodings of message texts: quoted-printable, folded and encoded headers, parameters, addresses.
#include "mail/mimetext.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot compares the output of one MimeText function with exact bytes, so any change in
// escaping, folding or quoting shows up directly.
class TestMimeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << QByteArray("abc\r\n") << QByteArray("abc\r\n");
        QTest::newRow("equals sign") << QByteArray("a=b\r\n") << QByteArray("a=3Db\r\n");
        // A blank or tab before a line end is escaped, while the same characters elsewhere stay as
        // they are.
        QTest::newRow("blank at line end")
            << QByteArray("end \r\nx\t\r\n") << QByteArray("end=20\r\nx=09\r\n");
        QTest::newRow("8-bit bytes") << QByteArray("\xfc\x00\r\n", 4) << QByteArray("=FC=00\r\n");
        QTest::newRow("76 characters stay") << QByteArray(76, 'x') + "\r\n" << QByteArray(76, 'x') + "\r\n";
        // 77 characters exceed the 76-character limit, so a soft break "=" follows 75 characters
        // and the remaining "xx" goes on the next line.
        QTest::newRow("77 characters break") << QByteArray(77, 'x') + "\r\n"
                                             << QByteArray(75, 'x') + "=\r\nxx\r\n";
        // After 74 characters, the three-character escape "=FC" would end past the limit. The
        // break therefore comes before it, and an escape is never split.
        QTest::newRow("no split inside an escape") << QByteArray(74, 'x') + "\xfc\xfc\r\n"
                                                   << QByteArray(74, 'x') + "=\r\n=FC=FC\r\n";
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(MimeText::QuotedPrintable(text), encoded);
    }

    void headers_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << MimeText::UnstructuredHeader("Subject", u"Backup done"_s)
                               << QByteArray("Subject: Backup done\r\n");
        // CR and LF are removed so a value cannot start a new header line; the rest remains as
        // plain text.
        QTest::newRow("CR LF stripped")
            << MimeText::UnstructuredHeader("X-A", u"a\r\nBcc: x"_s) << QByteArray("X-A: aBcc: x\r\n");
        // Only the word with a non-ASCII character becomes an encoded word; the address in angle
        // brackets stays plain.
        QTest::newRow("encoded words only where needed")
            << MimeText::UnstructuredHeader("Sender", u"Jürgen <j@example.test>"_s)
            << QByteArray("Sender: =?UTF-8?B?SsO8cmdlbg==?= <j@example.test>\r\n");
        // "Subject: " plus 40 + 1 + 40 characters is too long for one line, so the header folds at
        // the blank into a continuation line that starts with a space.
        QTest::newRow("folded at blanks")
            << MimeText::UnstructuredHeader("Subject", QString(40, u'a') + u' ' + QString(40, u'b'))
            << "Subject: " + QByteArray(40, 'a') + "\r\n " + QByteArray(40, 'b') + "\r\n";
        QTest::newRow("addresses") << MimeText::AddressHeader("To", {TMailAddress(u"a@x.test"_s),
                                                                     TMailAddress(u"B, C"_s, u"b@x.test"_s)})
                                   << QByteArray("To: a@x.test, \"B, C\" <b@x.test>\r\n");
        // An ASCII file name is quoted with inner quotes escaped by a backslash. A non-ASCII name
        // uses the filename* form with UTF-8 percent-encoding.
        QTest::newRow("ASCII file name") << MimeText::Parameter("filename", u"a \"b\".txt"_s)
                                         << QByteArray(" filename=\"a \\\"b\\\".txt\"");
        QTest::newRow("other file name") << MimeText::Parameter("filename", u"Ü 1.pdf"_s)
                                         << QByteArray(" filename*=utf-8''%C3%9C%201.pdf");
    }
    void headers()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, expected);
        QCOMPARE(header, expected);
    }

    // Rejected: empty input, blanks, angle brackets, CR LF, commas and non-ASCII characters, any
    // of which could break an SMTP command or a header.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"a.b+c@example.test"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << u"a b@example.test"_s << false;
        QTest::newRow("angle bracket") << u"a@example.test>"_s << false;
        QTest::newRow("line break") << u"a@example.test\r\nRSET"_s << false;
        QTest::newRow("comma") << u"a@example.test,b@example.test"_s << false;
        QTest::newRow("non-ASCII") << u"jürgen@example.test"_s << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(MimeText::IsValidAddress(address), valid);
    }
};

QTEST_GUILESS_MAIN(TestMimeText)
#include "tst_mimetext.moc"
