#pragma once

#include <QDateTime>

namespace qv {

// The suite's one source of "now", so that date texts and placeholders can be
// tested for fixed dates. Everything that shows or stores the current date or
// time asks here instead of QDateTime::currentDateTime().
QDateTime Now();

// Fixes the time that Now() returns (local time); an invalid QDateTime goes back
// to the real clock. Meant for tests only.
void SetClockForTesting(const QDateTime &fixed);

// Fixes the clock for the lifetime of a scope and restores the real one after.
class FixedClockForTesting {
public:
    explicit FixedClockForTesting(const QDateTime &fixed) { SetClockForTesting(fixed); }
    ~FixedClockForTesting() { SetClockForTesting(QDateTime()); }
    FixedClockForTesting(const FixedClockForTesting &) = delete;
    FixedClockForTesting &operator=(const FixedClockForTesting &) = delete;
};

} // namespace qv
