/*
 * Checks date and time formatting: the defaults before any locale is applied, the Qt pictures and
 * format strings derived from a QLocale, and the tokens of FormatDateTimeText. Format strings use
 * their own tokens, with nn for minutes, mm for the month unless it follows hours, and am/pm for a
 * 12-hour suffix, while pictures use Qt's letters. SetLocaleFormats changes state that every later
 * call sees, so defaultsBeforeLocale must run first; QtTest runs the slots in declaration order.
 */
#include "foundation/localeformats.h"

#include <QtTest>

class TestLocaleFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsBeforeLocale()
    {
        // In format strings mm is the month; the picture below writes it MM.
        QCOMPARE(qv::ShortDateFormat(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(qv::DatePicture(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(qv::LongTimeFormat(), QStringLiteral("hh:nn:ss"));
        QCOMPARE(qv::ShortTimeFormat(), QStringLiteral("hh:nn"));
        QCOMPARE(qv::TimePicture(), QStringLiteral("HH:mm"));
    }

    void fromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("datePicture");
        QTest::addColumn<QString>("timePicture");
        QTest::addColumn<QString>("shortTime");
        QTest::addColumn<QString>("longTime");
        QTest::addColumn<QString>("dateTime");
        // The US row expects a 12-hour clock: tt in the picture becomes am/pm in the formats, and
        // 14:05:09 is shown as 02:05:09 pm.
        QTest::newRow("us") << QStringLiteral("en_US") << QStringLiteral("MM/dd/yyyy")
                            << QStringLiteral("hh:mm tt") << QStringLiteral("hh:nn am/pm")
                            << QStringLiteral("hh:nn:ss am/pm") << QStringLiteral("03/07/2024 02:05:09 pm");
        QTest::newRow("germany") << QStringLiteral("de_DE") << QStringLiteral("dd.MM.yyyy")
                                 << QStringLiteral("HH:mm") << QStringLiteral("hh:nn")
                                 << QStringLiteral("hh:nn:ss") << QStringLiteral("07.03.2024 14:05:09");
        QTest::newRow("sweden") << QStringLiteral("sv_SE") << QStringLiteral("yyyy-MM-dd")
                                << QStringLiteral("HH:mm") << QStringLiteral("hh:nn")
                                << QStringLiteral("hh:nn:ss") << QStringLiteral("2024-03-07 14:05:09");
    }
    void fromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, datePicture);
        QFETCH(QString, timePicture);
        QFETCH(QString, shortTime);
        QFETCH(QString, longTime);
        QFETCH(QString, dateTime);
        qv::SetLocaleFormats(QLocale(locale));
        QCOMPARE(qv::DatePicture(), datePicture);
        QCOMPARE(qv::ShortDateFormat(), datePicture);
        QCOMPARE(qv::TimePicture(), timePicture);
        QCOMPARE(qv::ShortTimeFormat(), shortTime);
        QCOMPARE(qv::LongTimeFormat(), longTime);
        // 7 March 2024 at 14:05:09; the German row, for example, expects "07.03.2024 14:05:09".
        QCOMPARE(qv::DateTimeText(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))), dateTime);
    }

    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iso") << QStringLiteral("yyyy-mm-dd hh:nn:ss")
                             << QStringLiteral("2024-03-07 09:05:04");
        // Directly after hh, mm means minutes, giving 05 and not the month 03.
        QTest::newRow("minutes after hour") << QStringLiteral("hh:mm") << QStringLiteral("09:05");
        // Single letters are not padded: d.m.yy gives 7.3.24, and h:n:s gives 9:5:4.
        QTest::newRow("short year, no padding")
            << QStringLiteral("d.m.yy h:n:s") << QStringLiteral("7.3.24 9:5:4");
        QTest::newRow("names") << QStringLiteral("dddd, d mmmm") << QStringLiteral("Thursday, 7 March");
        QTest::newRow("short names") << QStringLiteral("ddd mmm") << QStringLiteral("Thu Mar");
        // Text in double or single quotes is copied as it stands.
        QTest::newRow("quoted") << QStringLiteral("\"at\" hh 'h'") << QStringLiteral("at 09 h");
        QTest::newRow("am") << QStringLiteral("h:nn am/pm") << QStringLiteral("9:05 am");
        // zzz pads milliseconds to three digits, so 6 becomes 006.
        QTest::newRow("milliseconds") << QStringLiteral("ss.zzz") << QStringLiteral("04.006");
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // A UK English locale makes the day and month names come out in English.
        qv::SetLocaleFormats(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(qv::FormatDateTimeText(format, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4, 6))), expected);
    }

    void afternoonAndMidnight()
    {
        // At 0:30 a 12-hour clock shows 12, and the suffix takes the case written in the format.
        // In the next case, a/p gives one letter, so 13:00 becomes "1 p".
        QCOMPARE(
            qv::FormatDateTimeText(QStringLiteral("hh:nn AM/PM"), QDateTime(QDate(2024, 1, 1), QTime(0, 30))),
            QStringLiteral("12:30 AM"));
        QCOMPARE(qv::FormatDateTimeText(QStringLiteral("h a/p"), QDateTime(QDate(2024, 1, 1), QTime(13, 0))),
                 QStringLiteral("1 p"));
        // tt in a picture maps to Qt's AP.
        QCOMPARE(qv::QtDisplayFormat(QStringLiteral("hh:mm tt")), QStringLiteral("hh:mm AP"));
    }
};

QTEST_GUILESS_MAIN(TestLocaleFormats)
#include "tst_localeformats.moc"
