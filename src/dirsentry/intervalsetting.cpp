/*
 * Converts between a stored interval in seconds and the value, unit, range and step that the
 * window shows. FromSeconds picks the largest unit that divides the rounded value, ToSeconds
 * multiplies back, and the remaining functions supply the unit texts.
 */
#include "intervalsetting.h"

#include "foundation/translate.h"

IntervalSetting IntervalSetting::ForUnit(Unit unit)
{
    switch (unit) {
    case Seconds:
        return {Seconds, 30, 5, 295, 5};
    case Hours:
        return {Hours, 1, 1, 12, 1};
    case Minutes:
    default:
        return {Minutes, 10, 1, 360, 1};
    }
}

IntervalSetting IntervalSetting::FromSeconds(int seconds)
{
    // Zero or negative values, meaning periodic backups are off, show the default of 10 minutes.
    if (seconds < 1)
        return ForUnit(Minutes);
    int s = seconds;
    // Above 7199 s the value is rounded down to whole hours, and above 299 s to whole minutes:
    // 7500 becomes 7200 and 450 becomes 420.
    if (s > 7199)
        s = s / 3600 * 3600;
    else if (s > 299)
        s = s / 60 * 60;
    IntervalSetting r;
    // 7200 gives 2 hours, 420 gives 7 minutes, 90 stays 90 seconds, and 120 gives 2 minutes.
    if (s % 3600 == 0) {
        r = ForUnit(Hours);
        r.value = s / 3600;
    } else if (s % 60 != 0) {
        r = ForUnit(Seconds);
        r.value = s;
    } else {
        r = ForUnit(Minutes);
        r.value = s / 60;
    }
    return r;
}

int IntervalSetting::ToSeconds(bool periodic, Unit unit, int value)
{
    // -1 is the stored "off" value, whatever unit or value is shown.
    if (!periodic)
        return -1;
    switch (unit) {
    case Seconds:
        return value;
    case Hours:
        return value * 3600;
    case Minutes:
    default:
        return value * 60;
    }
}

QString IntervalSetting::UnitName(Unit unit)
{
    switch (unit) {
    case Seconds:
        return _("seconds");
    case Hours:
        return _("hour(s)");
    case Minutes:
    default:
        return _("minute(s)");
    }
}

QString IntervalSetting::Hint(Unit unit)
{
    return _("Number of ") + UnitName(unit);
}
