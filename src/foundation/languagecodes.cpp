#include "languagecodes.h"

#include <QStringList>

namespace qv {
namespace {

// The languages with a primary language identifier of their own on the systems the suite's
// settings files come from; everything else falls back to English.
const QStringList kKnownCodes = QStringLiteral("ar bg ca zh cs da de el en es fi fr hu is it ja ko nl no pl "
                                               "pt rm ro ru hr sk sq sv th tr ur id uk be sl "
                                               "et lv lt fa vi hy mk st ve xh zu af ka fo hi mt se ga kk ky "
                                               "sw tk uz tt pa or ta sa mn bo cy lo gl ne fy "
                                               "ps yo lb om so ii ug mi co wo gd ku")
                                    .split(QLatin1Char(' '));

// Locale languages that share one of those identifiers.
QString alias(const QString &language)
{
    if (language == QLatin1String("nb") || language == QLatin1String("nn"))
        return QStringLiteral("no");
    if (language == QLatin1String("sr") || language == QLatin1String("bs"))
        return QStringLiteral("hr");
    if (language == QLatin1String("ckb"))
        return QStringLiteral("ku");
    return language;
}

} // namespace

QString LanguageCodeForLocale(const QString &localeName)
{
    // "de_DE.UTF-8@euro" -> "de"
    qsizetype end = 0;
    while (end < localeName.size() && localeName.at(end).isLetter())
        ++end;
    const QString language = alias(localeName.left(end).toLower());
    return kKnownCodes.contains(language) ? language : QStringLiteral("en");
}

QString SystemLanguageCode()
{
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        // LANGUAGE may list several, "de:en"; the first one is the user's choice.
        const QString value = qEnvironmentVariable(variable).section(QLatin1Char(':'), 0, 0);
        if (!value.isEmpty())
            return LanguageCodeForLocale(value);
    }
    return QStringLiteral("en");
}

} // namespace qv
