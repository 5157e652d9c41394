// Where the programs find the suite's backup engine: fake engines in temporary folders.
#include "foundation/findengineprogram.h"
#include "foundation/registrysettings.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFindEngineProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void findsEngine_data();
    void findsEngine();
    void currentDirectoryIsNotSearched_data();
    void currentDirectoryIsNotSearched();

private:
    QString place(const QString &folder, bool executable);

    // Holds one folder per data row; init builds each row's tree under the row's data tag.
    QTemporaryDir m_tmp;
    QString m_program;  // folder of the running program
    QString m_path;     // a folder on the search path
    QString m_registry; // the machine registry file
};

// Writes an engine script named "quorvane" into folder, creating the folder if needed. Only the
// owner gets read and write, plus execute when asked, so a non-executable file can be placed to
// check that it is passed over. Returns an empty string if the file cannot be opened.
QString TestFindEngineProgram::place(const QString &folder, bool executable)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/quorvane");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    f.setPermissions(p);
    return file;
}

void TestFindEngineProgram::init()
{
    QVERIFY(m_tmp.isValid());
    // The data tag names a separate root for each row, so files placed in one row cannot be found
    // in another.
    const QString root = m_tmp.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    m_program = root + QStringLiteral("/bin");
    m_path = root + QStringLiteral("/usr/bin");
    m_registry = root + QStringLiteral("/etc/quorvane-registry.ini");
    QDir().mkpath(m_program);
    QDir().mkpath(m_path);
    QDir().mkpath(root + QStringLiteral("/etc"));
    // Points the registry settings at this row's file. cleanup resets it to an empty name after
    // each test.
    qv::SetMachineRegistryFile(m_registry);
}

void TestFindEngineProgram::cleanup()
{
    qv::SetMachineRegistryFile(QString());
}

void TestFindEngineProgram::findsEngine_data()
{
    QTest::addColumn<QString>("beside");     // "", "exe" or "plain" (not executable)
    QTest::addColumn<QString>("registered"); // "", "exe" or "missing"
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("expected"); // "beside", "registered", "path" or ""

    // The rows fix the search order: the program's own folder first, then the registry entry, then
    // the search path.
    QTest::newRow("program folder first")
        << QStringLiteral("exe") << QStringLiteral("exe") << true << QStringLiteral("beside");
    QTest::newRow("installation entry next")
        << QStringLiteral("") << QStringLiteral("exe") << true << QStringLiteral("registered");
    QTest::newRow("search path last")
        << QStringLiteral("") << QStringLiteral("") << true << QStringLiteral("path");
    // A file beside the program that is not executable is skipped and the search goes on to the
    // path.
    QTest::newRow("not executable beside")
        << QStringLiteral("plain") << QStringLiteral("") << true << QStringLiteral("path");
    // An entry naming a file that does not exist is skipped the same way.
    QTest::newRow("entry names no file")
        << QStringLiteral("") << QStringLiteral("missing") << true << QStringLiteral("path");
    QTest::newRow("nowhere") << QStringLiteral("plain") << QStringLiteral("missing") << false
                             << QStringLiteral("");
}

void TestFindEngineProgram::findsEngine()
{
    QFETCH(QString, beside);
    QFETCH(QString, registered);
    QFETCH(bool, onPath);
    QFETCH(QString, expected);

    const QString besideFile =
        beside.isEmpty() ? QString() : place(m_program, beside == QStringLiteral("exe"));
    QString registeredFile;
    if (!registered.isEmpty()) {
        const QString folder = QFileInfo(m_registry).path() + QStringLiteral("/opt/quorvane");
        // For "missing" the entry names a file in a folder that is never created.
        registeredFile =
            registered == QStringLiteral("exe") ? place(folder, true) : folder + QStringLiteral("/quorvane");
        // Writes the Program value under the machine key of the registry file set in init, which
        // FindEngineProgram is expected to read.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_registry, true);
        ini.WriteString(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Quorvane6"), QStringLiteral("Program"),
                        registeredFile);
        ini.Save();
    }
    const QString pathFile = onPath ? place(m_path, true) : QString();

    // The search list is passed directly here, so the PATH of the test run plays no part.
    const QString found = FindEngineProgram(m_program, {m_path});
    if (expected == QStringLiteral("beside"))
        QCOMPARE(found, besideFile);
    else if (expected == QStringLiteral("registered"))
        QCOMPARE(found, registeredFile);
    else if (expected == QStringLiteral("path"))
        QCOMPARE(found, pathFile);
    else
        QVERIFY2(found.isEmpty(), qPrintable(found));
}

void TestFindEngineProgram::currentDirectoryIsNotSearched_data()
{
    // The search path as $PATH gives it; empty and relative entries name the current folder.
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute folders only") << QStringLiteral("{path}");
    QTest::newRow("empty entry") << QStringLiteral("{path}:");
    QTest::newRow("dot entry") << QStringLiteral(".:{path}");
    // "cwd" is relative, so it names the engine's folder only when the current folder is the row's
    // root.
    QTest::newRow("relative entry") << QStringLiteral("cwd:{path}");
}

void TestFindEngineProgram::currentDirectoryIsNotSearched()
{
    QFETCH(QString, path);
    const QString here = m_tmp.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    const QString cwd = here + QStringLiteral("/cwd");
    // The only engine file in this test is in cwd; m_program and m_path stay empty, so any result
    // means a current-folder entry was searched.
    place(cwd, true);
    const QByteArray previousPath = qgetenv("PATH");
    // replace changes path in place, and PATH then holds this row's list with {path} set to
    // m_path.
    qputenv("PATH", path.replace(QStringLiteral("{path}"), m_path).toLocal8Bit());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    // No search list is given, so this call relies on the PATH set above.
    const QString found = FindEngineProgram(m_program);
    QDir::setCurrent(here); // "cwd" relative to here names the engine's folder as well
    const QString fromParent = FindEngineProgram(m_program);
    // Current folder and PATH are restored before the checks, so a failure cannot leave them
    // changed for later rows or tests.
    QDir::setCurrent(previous);
    qputenv("PATH", previousPath);
    QVERIFY2(found.isEmpty(), qPrintable(found));
    QVERIFY2(fromParent.isEmpty(), qPrintable(fromParent));
}

QTEST_GUILESS_MAIN(TestFindEngineProgram)
#include "tst_findengineprogram.moc"
