/*
 * Tests the folder picker's static helpers: startFolder picks where browsing begins, setUp
 * configures a QFileDialog from Options, and execute runs the dialog and returns the chosen path.
 * Cancel returns an empty string. initTestCase builds a small folder tree once in a temporary
 * directory, and every test resolves relative paths against it.
 */
#include "dialogdriver.h"
#include "dialogs/folderpickerdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvtest;
using Options = qv::FolderPickerDialog::Options;

class TestFolderPicker : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so the tree built in initTestCase lasts for all tests.
    QTemporaryDir m_tmp;
    QString path(const QString &rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("home/Profiles/abc.default"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("data/Mail"))));
    }

    // A folder that does not exist yet starts in its nearest existing ancestor:
    // "data/Mail/new/deeper" gives "data/Mail". An empty initial folder uses the home folder.
    void startsInTheNearestExistingFolder_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("existing") << "data/Mail"
                                  << "home"
                                  << "data/Mail";
        QTest::newRow("not yet created") << "data/Mail/new/deeper"
                                         << "home"
                                         << "data/Mail";
        QTest::newRow("empty uses home") << ""
                                         << "home/Profiles"
                                         << "home/Profiles";
    }
    void startsInTheNearestExistingFolder()
    {
        QFETCH(QString, initial);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        Options o;
        o.initialFolder = initial.isEmpty() ? QString() : path(initial);
        o.homeFolder = path(home);
        QCOMPARE(qv::FolderPickerDialog::startFolder(o), path(expected));
    }

    // The filesystem root exists, yet a path with no other existing ancestor gives the home
    // folder, not the root.
    void nothingExistingFallsBackToHome()
    {
        Options o;
        o.initialFolder = QStringLiteral("/no-such-root-folder/x/y");
        o.homeFolder = path(QStringLiteral("home"));
        QCOMPARE(qv::FolderPickerDialog::startFolder(o), path(QStringLiteral("home")));
    }

    void offersHiddenEntriesAndFilesOnRequest()
    {
        QFileDialog plain;
        // With both flags false, only folders are listed and hidden entries are left out. With
        // both true, files and hidden entries appear, ShowDirsOnly is off and the home folder is
        // added to the sidebar.
        qv::FolderPickerDialog::setUp(&plain, Options{QStringLiteral("Pick"), path(QStringLiteral("data")), {},
                                                      false, false});
        QVERIFY(!(plain.filter() & QDir::Hidden));
        QVERIFY(!(plain.filter() & QDir::Files));
        QVERIFY(plain.testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(plain.windowTitle(), QStringLiteral("Pick"));

        QFileDialog full;
        qv::FolderPickerDialog::setUp(&full, Options{QStringLiteral("Pick"), path(QStringLiteral("data")),
                                                     path(QStringLiteral("home")), true, true});
        QVERIFY(full.filter() & QDir::Hidden);
        QVERIFY(full.filter() & QDir::Files);
        QVERIFY(!full.testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(full.sidebarUrls().contains(QUrl::fromLocalFile(path(QStringLiteral("home")))));
    }

    void returnsTheChosenFolder()
    {
        whenModal([this](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            // The dialog must open in the folder handed to execute, cleaned before comparing.
            QCOMPARE(QDir::cleanPath(dialog->directory().absolutePath()), path(QStringLiteral("home")));
            // Typed as a user would; the folder's listing loads in the background.
            child<QLineEdit>(w, QStringLiteral("fileNameEdit"))->setText(path(QStringLiteral("home/Profiles/abc.default")));
            // Called through the meta-object because whenModal hands over a plain QWidget pointer.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString chosen = qv::FolderPickerDialog::execute(nullptr, QStringLiteral("Select new mail folder"),
                                                               path(QStringLiteral("home")));
        QCOMPARE(chosen, path(QStringLiteral("home/Profiles/abc.default")));
    }

    void okWithoutSelectionKeepsTheInitialFolder()
    {
        // Accepting with nothing typed returns the initial folder unchanged.
        whenModal([](QWidget *w) { QMetaObject::invokeMethod(w, "accept"); });
        const QString chosen = qv::FolderPickerDialog::execute(nullptr, QStringLiteral("Select"),
                                                               path(QStringLiteral("data/Mail")));
        QCOMPARE(chosen, path(QStringLiteral("data/Mail")));
    }

    void cancelGivesNothing()
    {
        // Rejecting makes execute return an empty string.
        whenModal([](QWidget *w) { qobject_cast<QFileDialog *>(w)->reject(); });
        QVERIFY(qv::FolderPickerDialog::execute(nullptr, QStringLiteral("Select"), path(QStringLiteral("data")))
                    .isEmpty());
    }
};

QTEST_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"
