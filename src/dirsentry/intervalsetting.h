#pragma once

#include <QString>

// The backup interval as the window shows it: a value in seconds, minutes or hours
// with the unit's range and step.
struct IntervalSetting {
    enum Unit { Seconds = 0, Minutes = 1, Hours = 2 };

    Unit unit = Minutes;
    int value = 10;
    int minimum = 1;
    int maximum = 360;
    int step = 1;

    // Display of a stored interval (below 1: periodic backups off, shown as 10 minutes).
    static IntervalSetting FromSeconds(int seconds);
    // Range, step and starting value after the user picks a unit.
    static IntervalSetting ForUnit(Unit unit);
    // Seconds for the shown value; -1 when periodic backups are off.
    static int ToSeconds(bool periodic, Unit unit, int value);
    // "Number of seconds" etc.
    static QString Hint(Unit unit);
    static QString UnitName(Unit unit);
};
