#include "translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
