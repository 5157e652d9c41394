#include "translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <libintl.h>

extern "C" int _nl_msg_cat_cntr; // glibc: bumping it drops cached translations

namespace {

constexpr const char *kDomain = "quorvane";
QString g_language = QStringLiteral("en");
bool g_bound = false;

QString executableFolder()
{
    // Works before a QCoreApplication exists, unlike applicationDirPath().
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString shareSubfolder(const QString &sub, const char *installed)
{
    const QString beside = QDir::cleanPath(executableFolder() + QStringLiteral("/../share/") + sub);
    if (QFileInfo(beside).isDir())
        return beside;
    return QString::fromUtf8(installed);
}

void bindDomain()
{
    if (g_bound)
        return;
    g_bound = true;
    // The message locale must not be "C", or glibc ignores LANGUAGE.
    std::setlocale(LC_MESSAGES, "");
    const char *current = std::setlocale(LC_MESSAGES, nullptr);
    if (!current || qstrcmp(current, "C") == 0 || qstrcmp(current, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(kDomain, qv::LocaleFolder().toLocal8Bit().constData());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

QPointer<QTranslator> g_qtTranslator;

// Qt's own texts (standard buttons, file dialogs) follow the chosen language, not the
// system's: the catalogue is swapped whenever the language changes.
void loadQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator);
        delete g_qtTranslator;
    }
    if (g_language == QLatin1String("en"))
        return;
    auto *translator = new QTranslator(app);
    if (translator->load(QLocale(g_language), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        g_qtTranslator = translator;
    } else {
        delete translator;
    }
}

// Every program picks the language before its application object exists.
Q_COREAPP_STARTUP_FUNCTION(loadQtTranslations)

} // namespace

QString _(const char *english)
{
    if (g_language == QLatin1String("en"))
        return QString::fromUtf8(english);
    bindDomain();
    return QString::fromUtf8(dgettext(kDomain, english));
}

namespace qv {

void SetTranslationLanguage(const QString &code)
{
    g_language = code.isEmpty() ? QStringLiteral("en") : code;
    bindDomain();
    qputenv("LANGUAGE", g_language.toLatin1());
    ++_nl_msg_cat_cntr;
    loadQtTranslations();
}

void InstallQtTranslations()
{
    loadQtTranslations();
}

QString TranslationLanguage()
{
    return g_language;
}

QString LocaleFolder()
{
    const QString env = qEnvironmentVariable("QV_LOCALE_DIR");
    if (!env.isEmpty())
        return env;
    return shareSubfolder(QStringLiteral("locale"), QV_INSTALL_LOCALEDIR);
}

QString DataFolder()
{
    return shareSubfolder(QStringLiteral("quorvane"), QV_INSTALL_DATADIR);
}

} // namespace qv
