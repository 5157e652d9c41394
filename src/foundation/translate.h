#pragma once

#include <QString>

// The suite's one translation helper: English texts are the keys of the gettext
// catalogue "quorvane"; without a catalogue for the chosen language the English
// text is returned unchanged.
QString _(const char *english);

namespace qv {

// Switches the catalogue to a two-letter language code ("en" turns translation off), and
// Qt's own catalogue with it once the application object exists.
void SetTranslationLanguage(const QString &code);
// Loads Qt's own catalogue for the language in effect. Runs by itself when the application
// object is created, so a program needs no call of its own.
void InstallQtTranslations();
QString TranslationLanguage();

// Folder that holds <lang>/LC_MESSAGES/quorvane.mo: $QV_LOCALE_DIR, else
// <program folder>/../share/locale (build tree and install prefix alike),
// else the configured install folder.
QString LocaleFolder();

// Folder of the suite's run-time data (help pages): <program folder>/../share/quorvane
// or the configured install folder.
QString DataFolder();

} // namespace qv
