#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

// The kinds of change a directory watcher wakes on and the actions it reports.
enum TWatchOption {
    woFileName,
    woDirName,
    woAttributes,
    woSize,
    woLastWrite,
    woLastAccess,
    woCreation,
    woSecurity
};
enum TWatchAction { waAdded, waRemoved, waModified, waRenamedOld, waRenamedNew };

// A set of enumeration values stored as a bit mask (bit n = n-th value), so it can be
// written to settings files as a number.
template <typename E> class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            m_bits |= 1u << v;
    }
    static constexpr TEnumSet FromMask(unsigned mask)
    {
        TEnumSet s;
        s.m_bits = mask;
        return s;
    }
    constexpr unsigned Mask() const { return m_bits; }
    constexpr bool Contains(E v) const { return int(v) >= 0 && int(v) < 32 && (m_bits & (1u << v)) != 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr void Include(E v) { m_bits |= 1u << v; }
    constexpr void Exclude(E v) { m_bits &= ~(1u << v); }
    constexpr bool operator==(const TEnumSet &o) const = default;

private:
    unsigned m_bits = 0;
};

using TWatchOptions = TEnumSet<TWatchOption>;
using TWatchActions = TEnumSet<TWatchAction>;

inline constexpr TWatchOptions AllWatchOptions = TWatchOptions::FromMask(0xFF);
inline constexpr TWatchActions AllWatchActions = TWatchActions::FromMask(0x1F);

// Error code of a report that changes were lost because too many arrived at once.
inline constexpr int DirWatchOverflowError = 1022;

class TDirectoryWatch;

using TFileChangeNotifyEvent =
    std::function<void(TDirectoryWatch *Sender, int ChgNotId, TWatchAction Action, const QString &FileName)>;
using TOnError = std::function<void(TDirectoryWatch *Sender, int ErrorCode, const QString &ErrorMessage)>;
using TNotifyEvent = std::function<void(TDirectoryWatch *Sender)>;
