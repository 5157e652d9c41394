#pragma once

#include <QList>
#include <QString>

// The placeholder tables: names between percent signs that paths, file names and
// mail subjects may contain, with the picker's descriptions. The picker window and
// the expansion functions (placeholderexpansion.h) read them from here.
namespace qv {

struct Placeholder {
    const char *name;        // "%date%"
    const char *description; // English, for the picker; "" when it shows none

    QString nameText() const { return QString::fromLatin1(name); }
    // The description in the user's language (empty when there is none).
    QString descriptionText() const;
};

using PlaceholderList = QList<Placeholder>;

const PlaceholderList &DatePlaceholders();            // date, user and computer names
const PlaceholderList &TimePlaceholders();            // time, alternating, names, engine-filled
const PlaceholderList &PathPlaceholders();            // user folders and names
const PlaceholderList &SystemPlaceholders();          // system folders
const PlaceholderList &MailSubjectPlaceholders();     // filled by the engine in its report mail
const PlaceholderList &DevicePlaceholders();          // device name and date, for device backups
const PlaceholderList &ExternalProgramPlaceholders(); // filled by the engine for programs it starts
const PlaceholderList &LogNamePlaceholders();         // filled by the engine for its log names

// The picker for other logs offers the first entries of LogNamePlaceholders() only.
inline constexpr int OtherLogPlaceholderCount = 7;

// An alternating placeholder ("%d#?%") with its count filled in: "%d#7%".
QString AlternatingPlaceholder(const QString &placeholder, int count);
bool IsAlternatingPlaceholder(const QString &placeholder);

} // namespace qv
