/*
 * Holds the fixed placeholder tables as function-local statics, each built once on its first call
 * and returned by const reference, so every caller shares one list that lives until the program
 * ends. Each entry pairs a percent-delimited name with an English description, which
 * descriptionText() translates only when asked. An entry with an empty description has no text to
 * show. DevicePlaceholders() is built from the first twelve date entries, so reordering
 * DatePlaceholders() changes it too. Two helpers recognize the alternating placeholders, whose
 * count is written as "?", and fill that count in.
 */
#include "placeholders.h"
#include "translate.h"

namespace qv {

QString Placeholder::descriptionText() const
{
    // Checks the first character instead of comparing strings; an empty description gives an empty
    // QString and never reaches the translator.
    return *description ? _(description) : QString();
}

const PlaceholderList &DatePlaceholders()
{
    // Order matters here: DevicePlaceholders() copies the first twelve entries, "%date%" through
    // "%year%", so the two name entries must stay after them.
    static const PlaceholderList list = {
        {"%date%", "Date (e.g. 2010-12-04)"},
        {"%yaw%", "Year and week (e.g. 2009-53)"},
        {"%dow%", "Short day of the week (e.g. Mon,Tue)"},
        {"%ldow%", "Long day of the week (e.g. Monday)"},
        {"%dnw%", "Number of day of week (Monday = 1)"},
        {"%day%", "Day of year (001 .. 365)"},
        {"%week%", "Week of year (01 .. 53)"},
        {"%dom%", "Day of month (01 .. 31)"},
        {"%wom%", "Week of month (1 .. 6)"},
        {"%month%", "Month of year (01 .. 12)"},
        {"%lmonth%", "Name of month (e.g. January)"},
        {"%year%", "Year (e.g. 2010)"},
        {"%user%", ""},
        {"%computer%", ""},
    };
    return list;
}

const PlaceholderList &TimePlaceholders()
{
    // The four alternating entries carry "?" where AlternatingPlaceholder() later writes the
    // count; IsAlternatingPlaceholder() recognizes names shaped like them.
    static const PlaceholderList list = {
        {"%time%", "Time (000000 .. 235959)"},
        {"%hour%", "Hour (00 .. 23)"},
        {"%minute%", "Minute (00 .. 59)"},
        {"%d#?%", "Alternating days:"},
        {"%w#?%", "Alternating weeks:"},
        {"%m#?%", "Alternating months:"},
        {"%v#?%", "Alternating versions:"},
        {"%username%", "User name"},
        {"%computername%", "Computer name"},
        {"%volume%", "Volume name of source"},
        {"%mode%", "Backup mode"},
    };
    return list;
}

const PlaceholderList &PathPlaceholders()
{
    // A name may appear in several tables, as "%progpath%" here and in
    // ExternalProgramPlaceholders(), so no name belongs to one list alone.
    static const PlaceholderList list = {
        {"%perspath%", "My Documents"},
        {"%apppath%", "Application data"},
        {"%profile%", "User profile"},
        {"%desktop%", "Desktop"},
        {"%favorites%", "Favorites"},
        {"%progfiles%", "Program files"},
        {"%progpath%", "Quorvane path"},
        {"%username%", "User name"},
        {"%computername%", "Computer name"},
        {"%user%", ""},
        {"%computer%", ""},
    };
    return list;
}

const PlaceholderList &SystemPlaceholders()
{
    static const PlaceholderList list = {
        {"%appdata%", "User application data"},
        {"%localappdata%", "User local application data"},
        {"%allusersprofile%", "All users profile"},
        {"%public%", "Public files"},
        {"%programfiles%", "Program files"},
        {"%commonprogramfiles%", "Common program files"},
        {"%programfiles(x86)%", "Program files (x86)"},
        {"%commonprogramfiles(x86)%", "Common program files (x86)"},
        {"%programdata%", "Program data"},
        {"%userprofile%", ""},
    };
    return list;
}

const PlaceholderList &MailSubjectPlaceholders()
{
    static const PlaceholderList list = {
        {"%taskname%", "Task name"},         {"%username%", "User name"},
        {"%computername%", "Computer name"}, {"%start%", "Start time of action"},
        {"%end%", "End time of action"},     {"%duration%", "Duration of action"},
        {"%status%", "Status of action"},    {"%computer%", ""},
    };
    return list;
}

const PlaceholderList &DevicePlaceholders()
{
    // The lambda runs once to initialize the static: the device entry comes first, then the twelve
    // date entries up to "%year%". C++ makes the initialization of a function-local static
    // thread-safe.
    static const PlaceholderList list = [] {
        PlaceholderList l = {{"%device%", "Device name"}};
        l += DatePlaceholders().mid(0, 12);
        return l;
    }();
    return list;
}

const PlaceholderList &ExternalProgramPlaceholders()
{
    static const PlaceholderList list = {
        {"%taskname%", "Filename of task"},
        {"%dest%", "Destination path"},
        {"%zipname%", "Name of zip archive"},
        {"%sysdir%", "System directory"},
        {"%taskdir%", "Backup task path"},
        {"%progpath%", "Quorvane path"},
        {"%username%", "User name"},
        {"%password%", "Password"},
        {"%logfile%", "Log file"},
        {"%status%", "Backup status"},
    };
    return list;
}

const PlaceholderList &LogNamePlaceholders()
{
    // The first seven entries, "%date%" through "%computername%", are those that
    // OtherLogPlaceholderCount lets the other-log picker offer, so an entry meant for both pickers
    // belongs among them.
    static const PlaceholderList list = {
        {"%date%", "Date (e.g. 2010-12-04)"},
        {"%time%", "Time (000000 .. 235959)"},
        {"%yaw%", "Year and week (e.g. 2009-53)"},
        {"%yam%", "Year and month (e.g. 2019-07)"},
        {"%year%", "Year (e.g. 2010)"},
        {"%username%", "User name"},
        {"%computername%", "Computer name"},
        {"%dest%", "Destination path"},
        {"%drive%", "Drive of destinatiom"},
        {"%volume%", "Volume name of destination"},
    };
    return list;
}

bool IsAlternatingPlaceholder(const QString &placeholder)
{
    // Only the length and the suffix are checked, so the first two characters may be anything. A
    // filled-in "%d#7%" fails because its "?" is gone.
    return placeholder.length() == 5 && placeholder.endsWith(QLatin1String("#?%"));
}

QString AlternatingPlaceholder(const QString &placeholder, int count)
{
    QString result = placeholder;
    // Every "?" is replaced in the copy, leaving the argument unchanged: "%w#?%" with count 4
    // gives "%w#4%", and count -4 gives "%w#-4%".
    return result.replace(QLatin1Char('?'), QString::number(count));
}

} // namespace qv
