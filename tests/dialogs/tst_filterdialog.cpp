/*
 * Exercises TFilterDialog through its named child controls. The tests cover loading a TTextFilter,
 * the live verdict for a sample name, refusing invalid input on OK, how the regular and AND/OR
 * switches rewrite the text, and filter and history passing through Execute and an ini file.
 * FakeDialogLayer captures message boxes. Modal runs are scripted with zero-delay single-shot
 * timers, which fire once Execute's event loop is running.
 */
#include "common/fakedialoglayer.h"
#include "dialogs/filterdialog.h"
#include "foundation/unicodeinifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

class TestFilterDialog : public QObject {
    Q_OBJECT
private:
    // Looks a control up by object name and aborts the whole run if it is missing, so later calls
    // never dereference null.
    template <typename T> static T *child(const QWidget &dialog, const char *name)
    {
        T *w = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // The filter text lives in the editable combo box cbFilter: setText writes its edit text, and
    // text reads its current text.
    static void setText(const QWidget &dialog, const QString &text)
    {
        child<QComboBox>(dialog, "cbFilter")->setEditText(text);
    }
    static QString text(const QWidget &dialog) { return child<QComboBox>(dialog, "cbFilter")->currentText(); }

private Q_SLOTS:
    void loadsTheFilter()
    {
        TTextFilter f(true, true);
        f.SetFilter(QStringLiteral("+*.txt|!temp*"));
        f.SetMode(fmExclude);
        TFilterDialog d;
        d.SetFilter(f);
        QVERIFY(child<QRadioButton>(d, "rbNotMatching")->isChecked());
        // The loaded text comes back as "+*.txt|!temp*.*": the leading plus stands for AND, and
        // the mask without an extension gains ".*". fmExclude selects the not-matching button.
        QCOMPARE(text(d), QStringLiteral("+*.txt|!temp*.*"));
        QVERIFY(child<QRadioButton>(d, "rbAnd")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "cbRegular")->isChecked());
    }

    void sampleNameShowsTheVerdict_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Mask and regex matching both ignore case: "a.PNG" passes "*.png", and "img_12" passes
        // "^IMG_". Bad input replaces the verdict with an error message.
        QTest::newRow("selected") << "*.jpg|*.png" << false << "a.PNG"
                                  << "Selected";
        QTest::newRow("not selected") << "*.jpg|*.png" << false << "a.gif"
                                      << "Not selected";
        QTest::newRow("regex") << "^IMG_\\d+" << true << "img_12.jpg"
                               << "Selected";
        QTest::newRow("bad mask") << "*.[ch" << false << "a.c"
                                  << "Illegal mask!";
        QTest::newRow("bad regex") << "(a" << true << "a"
                                   << "Illegal regular expression!";
    }
    void sampleNameShowsTheVerdict()
    {
        QFETCH(QString, filter);
        QFETCH(bool, regular);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TFilterDialog d;
        d.SetShowRegular(true);
        child<QRadioButton>(d, "rbMatching")->click();
        // The checkbox is set before the text because toggling it can rewrite a match-all text.
        child<QCheckBox>(d, "cbRegular")->setChecked(regular);
        setText(d, filter);
        // Typing the sample name alone must update the label, with no button pressed.
        child<QLineEdit>(d, "edTest")->setText(name);
        QCOMPARE(child<QLabel>(d, "lbTestResult")->text(), shown);
    }

    void okRefusesAnInvalidFilter_data()
    {
        QTest::addColumn<bool>("regular");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("message");
        // The hint in the message depends on the mode: a mask example or a regular-expression
        // example.
        QTest::newRow("mask") << false << "[ab"
                              << "Invalid filter mask!\nShould resemble * or [ab]*";
        QTest::newRow("regex") << true << "a)"
                               << "Invalid filter mask!\nShould resemble \\D or A+[bc].";
    }
    void okRefusesAnInvalidFilter()
    {
        QFETCH(bool, regular);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        // Created first, so the error box raised by accept is recorded instead of blocking the
        // test.
        qvtest::FakeDialogLayer fake;
        TTextFilter f(true, true);
        f.SetFilter(QStringLiteral("*.doc"));
        f.SetMode(fmInclude);
        TFilterDialog d;
        d.SetFilter(f);
        d.show();
        child<QCheckBox>(d, "cbRegular")->setChecked(regular);
        setText(d, filter);
        // An invalid filter keeps the dialog open, shows exactly one message and leaves the stored
        // filter at the loaded "*.doc" in mask mode.
        d.accept();
        QVERIFY(d.isVisible());
        QCOMPARE(fake.asked.size(), 1);
        QCOMPARE(fake.asked.first().text, message);
        QCOMPARE(d.Filter().Filter(), QStringLiteral("*.doc"));
        QVERIFY(!d.Filter().Regular());
    }

    // Turning regular on changes the match-all mask "*" to "." and disables the AND/OR group.
    // Turning it off restores "*", while other text such as "*.txt" passes through unchanged.
    void regularSwitchTurnsMatchAllAround()
    {
        TFilterDialog d;
        d.SetShowRegular(true);
        setText(d, QStringLiteral("*"));
        auto *regular = child<QCheckBox>(d, "cbRegular");
        regular->setChecked(true);
        QCOMPARE(text(d), QStringLiteral("."));
        QVERIFY(!child<QWidget>(d, "gbOperation")->isEnabled());
        regular->setChecked(false);
        QCOMPARE(text(d), QStringLiteral("*"));
        setText(d, QStringLiteral("*.txt"));
        regular->setChecked(true);
        QCOMPARE(text(d), QStringLiteral("*.txt"));
    }

    // Choosing AND adds a leading "+" and choosing OR removes it; the rest of the text is
    // untouched.
    void operationAddsAndRemovesThePlus()
    {
        TFilterDialog d;
        setText(d, QStringLiteral("*.txt|!temp*"));
        child<QRadioButton>(d, "rbAnd")->click();
        QCOMPARE(text(d), QStringLiteral("+*.txt|!temp*"));
        child<QRadioButton>(d, "rbOr")->click();
        QCOMPARE(text(d), QStringLiteral("*.txt|!temp*"));
    }

    void emptyTextBecomesMatchAll()
    {
        TTextFilter f(true, true);
        f.SetRegular(true);
        f.SetFilter(QStringLiteral("x"));
        f.SetMode(fmInclude);
        TFilterDialog d;
        d.SetFilter(f);
        // Empty text is accepted as match-all: the result leaves regular mode and stores "*",
        // which matches even "Makefile", a name without an extension.
        setText(d, QString());
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.Filter().Regular());
        QCOMPARE(d.Filter().Filter(), QStringLiteral("*"));
        QVERIFY(d.Filter().MatchesFilter(u"Makefile"));
    }

    void executeHandsBackTheFilterAndHistory()
    {
        TTextFilter f(true, true);
        TFilterDialog d;
        d.SetHistory({QStringLiteral("*.png"), QStringLiteral("*.doc")});
        // Execute blocks in a modal loop, so the edits are queued on a zero-delay timer that runs
        // inside that loop.
        QTimer::singleShot(0, &d, [&d] {
            child<QRadioButton>(d, "rbMatching")->click();
            setText(d, QStringLiteral("*.doc"));
            d.accept();
        });
        // On accept Execute returns true and writes the mode and filter back into f. Matching
        // ignores case, so "A.DOC" passes.
        QVERIFY(d.Execute(f));
        QCOMPARE(f.Mode(), fmInclude);
        QCOMPARE(f.Filter(), QStringLiteral("*.doc"));
        QVERIFY(f.MatchesFilter(u"A.DOC"));
        QVERIFY(!f.MatchesFilter(u"a.png"));
        // The accepted entry moves to the front, and the other entry stays once, with no
        // duplicate.
        QCOMPARE(d.History(), (QStringList{QStringLiteral("*.doc"), QStringLiteral("*.png")}));
    }

    void historyLivesInTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Handcrate.ini"));
        {
            TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
            const QString s = QStringLiteral("FileFilter");
            ini.WriteBool(s, QStringLiteral("Regular"), false);
            ini.WriteInteger(s, QStringLiteral("FilterMode"), 1);
            ini.WriteString(s, QStringLiteral("Filter"), QStringLiteral("*.jpg"));
            ini.WriteString(s, QStringLiteral("History0"), QStringLiteral("*.png"));
            ini.WriteString(s, QStringLiteral("History1"), QStringLiteral("*.jpg"));
            // This breaks the numbering after History1; the test expects only History0 and
            // History1 to be loaded, and the stale key to be gone after the save.
            ini.WriteString(s, QStringLiteral("History5"), QStringLiteral("stale"));
            ini.Save();
        }
        TTextFilter f(true, true);
        TFilterDialog d;
        d.SetHistoryFile(file, QStringLiteral("FileFilter"));
        QStringList shown;
        QTimer::singleShot(0, &d, [&d, &shown] {
            shown = d.History();
            setText(d, QStringLiteral("*.jpg"));
            d.accept();
        });
        QVERIFY(d.Execute(f));
        QCOMPARE(shown, (QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg")}));

        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
        const QString s = QStringLiteral("FileFilter");
        // After Execute the section holds exactly these keys, in this order; History5 is dropped.
        QCOMPARE(ini.ReadSection(s), (QStringList{QStringLiteral("Regular"), QStringLiteral("FilterMode"),
                                                  QStringLiteral("Filter"), QStringLiteral("History0"),
                                                  QStringLiteral("History1")}));
        // The accepted "*.jpg" moves to History0, pushing "*.png" down to History1.
        QCOMPARE(ini.ReadString(s, QStringLiteral("History0"), QString()), QStringLiteral("*.jpg"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("History1"), QString()), QStringLiteral("*.png"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("Filter"), QString()), QStringLiteral("*.jpg"));
    }

    void cancelLeavesTheFilter()
    {
        TTextFilter f(true, true);
        f.SetFilter(QStringLiteral("*.txt"));
        f.SetMode(fmInclude);
        TFilterDialog d;
        QTimer::singleShot(0, &d, [&d] {
            setText(d, QStringLiteral("*.doc"));
            d.reject();
        });
        // With reject, Execute returns false, f keeps "*.txt" and nothing typed reaches the
        // history.
        QVERIFY(!d.Execute(f));
        QCOMPARE(f.Filter(), QStringLiteral("*.txt"));
        QVERIFY(d.History().isEmpty());
    }

    void editExpressionsOnePerLine()
    {
        TFilterDialog d;
        d.SetShowEditButton(true);
        d.show();
        setText(d, QStringLiteral("+*.txt|!temp*"));
        QString shown;
        // Queued before the click, which blocks inside the input dialog's loop. If no QInputDialog
        // is active, the lambda does nothing and the comparisons below fail.
        QTimer::singleShot(0, &d, [&shown] {
            auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!input)
                return;
            shown = input->textValue();
            input->setTextValue(QStringLiteral("*.md\n\n!draft*\n"));
            input->accept();
        });
        child<QPushButton>(d, "bbEdit")->click();
        // The editor shows one expression per line, without the "+" marker for AND.
        QCOMPARE(shown, QStringLiteral("*.txt\n!temp*"));
        // Blank lines are dropped, the lines are joined with "|", and the AND marker comes back.
        QCOMPARE(text(d), QStringLiteral("+*.md|!draft*"));
    }
};

QTEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
