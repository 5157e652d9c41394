// Qt's own texts (standard buttons, file dialogs) follow the language a program chose with
// /lang:, as every program's start-up does it: the language is picked before the application
// object exists. The system locale here is C.UTF-8, so nothing German comes from it.
#include "foundation/environment.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool haveQtCatalogue(const QString &language)
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                             language + QStringLiteral(".qm"));
}

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

class TestFirstUseLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void standardButtonsInGerman();
    void fileDialogInGerman();
    void followsALaterChange();
};

void TestFirstUseLanguage::initTestCase()
{
    if (!haveQtCatalogue(QStringLiteral("de")))
        QSKIP("Qt's German catalogue is missing (Debian package qt6-translations-l10n)");
    QCOMPARE(qv::LanguageCode(), QStringLiteral("de"));
}

void TestFirstUseLanguage::standardButtonsInGerman()
{
    QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Ja"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nein"));
}

void TestFirstUseLanguage::fileDialogInGerman()
{
    QTemporaryDir dir;
    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text().remove(QLatin1Char('&')), QStringLiteral("Suchen in:"));
}

void TestFirstUseLanguage::followsALaterChange()
{
    qv::SetTranslationLanguage(QStringLiteral("en"));
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    qv::SetTranslationLanguage(QStringLiteral("de"));
    QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
}

int main(int argc, char *argv[])
{
    // A fresh account: no language file, so only the option chooses German.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")),
                         QStringLiteral("Quorvane.cfg"), {QStringLiteral("/lang:de")});
    QApplication app(argc, argv);
    TestFirstUseLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstuse_lang.moc"
