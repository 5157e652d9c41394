// F1 in the shared dialogs and the text viewer opens their own help topic.
#include "common/fakedialoglayer.h"
#include "dialogs/filterdialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/fixedfontdialog.h"
#include "dialogs/folderpickerdialog.h"
#include "dialogs/inputdialog.h"
#include "dialogs/itempickerdialog.h"
#include "dialogs/listeditdialog.h"
#include "dialogs/listpickerdialog.h"
#include "dialogs/passworddialog.h"
#include "dialogs/placeholderdialog.h"
#include "dialogs/progresswindow.h"
#include "dialogs/showtextdialog.h"
#include "foundation/help.h"

#include <QFileDialog>
#include <QTest>

#include <functional>
#include <memory>

using Maker = std::function<QWidget *()>;
// Registers the factory type as a metatype, which QFETCH needs before a data column can hold it.
Q_DECLARE_METATYPE(Maker)

class TestDialogHelp : public QObject {
    Q_OBJECT
private:
    // URLs that the help opener was asked to show. init clears it, so each data row counts only
    // the URLs from its own F1 press.
    QList<QUrl> m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        // Replaces the help opener with one that records the URL and reports success, so no
        // browser opens and the test can inspect the target.
        qv::SetHelpOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }
    // Clears the opener after each row so the lambda, which captures this, does not stay installed
    // past the test object.
    void cleanup() { qv::SetHelpOpener({}); }

    // Each row pairs a factory for a new dialog with the help page file name and the fragment that
    // F1 must reach. The three list dialogs share one anchor, and the viewer row expects an empty
    // fragment.
    void f1OpensTheDialogsTopic_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("placeholders") << Maker([] { return new TPlaceHolderDialog; }) << "qv-dialogs.html"
                                      << "placeholders";
        QTest::newRow("filter") << Maker([] { return new TFilterDialog; }) << "qv-dialogs.html"
                                << "filter";
        QTest::newRow("password") << Maker([] { return new qv::PasswordDialog; }) << "qv-dialogs.html"
                                  << "password";
        QTest::newRow("input") << Maker([] { return new qv::InputDialog; }) << "qv-dialogs.html"
                               << "input";
        QTest::newRow("progress") << Maker([] { return new qv::ProgressWindow; }) << "qv-dialogs.html"
                                  << "progress";
        QTest::newRow("item picker") << Maker([] { return new qv::ItemPickerDialog; }) << "qv-dialogs.html"
                                     << "lists";
        QTest::newRow("list picker") << Maker([] { return new qv::ListPickerDialog; }) << "qv-dialogs.html"
                                     << "lists";
        QTest::newRow("list editor") << Maker([] { return new qv::ListEditDialog; }) << "qv-dialogs.html"
                                     << "lists";
        QTest::newRow("font") << Maker([] { return new qv::FixedFontDialog; }) << "qv-dialogs.html"
                              << "font";
        QTest::newRow("search") << Maker([] { return new qv::FindDialog; }) << "qv-viewer.html"
                                << "search";
        // The folder picker is a plain QFileDialog configured by setUp with default options, so
        // its F1 handling has to come from setUp.
        QTest::newRow("folder") << Maker([] {
            auto *d = new QFileDialog;
            qv::FolderPickerDialog::setUp(d, {});
            return d;
        }) << "qv-dialogs.html"
                                << "folder";
        QTest::newRow("viewer") << Maker([] { return new TShowTextDialog; }) << "qv-viewer.html"
                                << "";
    }
    void f1OpensTheDialogsTopic()
    {
        QFETCH(Maker, make);
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        // unique_ptr deletes the window when the row ends, even if a failed check returns early.
        std::unique_ptr<QWidget> window(make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // F1 goes to the focused child when there is one, since that is where a user's key press
        // would land; otherwise it goes to the window itself.
        QWidget *target = window->focusWidget() ? window->focusWidget() : window.get();
        // Created after show, so it records only messages raised by the key press; the last check
        // requires that opening help asks nothing.
        qvtest::FakeDialogLayer dialogs;
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        // Only the file name is compared, so the check does not depend on where help files are
        // installed.
        QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).fileName(), page);
        QCOMPARE(m_opened.first().fragment(), anchor);
        QVERIFY(dialogs.asked.isEmpty());
    }
};

QTEST_MAIN(TestDialogHelp)
#include "tst_dialoghelp.moc"
