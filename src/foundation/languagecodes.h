#pragma once

#include <QString>

// The user-interface languages the suite knows, as two-letter codes.
namespace qv {

// The code for a locale name such as "de_DE.UTF-8" or "pt_BR"; "en" for any language
// outside the suite's list (and for "C"/"POSIX").
QString LanguageCodeForLocale(const QString &localeName);

// The user's language from LANGUAGE, LC_ALL, LC_MESSAGES, LANG (the first that is set),
// mapped by LanguageCodeForLocale.
QString SystemLanguageCode();

} // namespace qv
