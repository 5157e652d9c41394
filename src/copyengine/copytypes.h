#pragma once

#include <QtGlobal>

#include <functional>

// Progress phases reported to a copy's progress handler.
enum TFileAction {
    acNone,
    acCopy,
    acCompress,
    acUnCompress,
    acEncrypt,
    acDecrypt,
    acVerify,
    acZipVerify,
    acAddVerify,
    acFtpWrite,
    acFtpRead,
    acScan,
    acZipCopy,
    acSegmentCopy,
    acPrepare
};

// Bit numbers of the copy options; the set travels as a 16-bit mask.
enum TCopyOption {
    coCompress = 0,
    coZipCompress = 1,
    coVerify = 2,
    coOverwrite = 3,
    coStorage = 4,
    coAltStreams = 5,
    coPermissions = 6,
    coAttributes = 7,
    coTimeStamp = 8,
    coCreationTime = 9,
    coCheckTime = 10,
    coNoCache = 11,
    coResetArchive = 12,
    // A new destination is written under a temporary name in its folder and renamed
    // when complete, so no truncated file ever carries the final name.
    coTempName = 13
};

// A set of TCopyOption values.
class TCopyOptions {
public:
    constexpr TCopyOptions() = default;
    constexpr TCopyOptions(std::initializer_list<TCopyOption> options)
    {
        for (TCopyOption o : options)
            m_mask |= quint16(1u << o);
    }
    static constexpr TCopyOptions fromMask(quint16 mask)
    {
        TCopyOptions o;
        o.m_mask = mask;
        return o;
    }
    constexpr bool contains(TCopyOption o) const { return m_mask & (1u << o); }
    constexpr TCopyOptions &operator<<(TCopyOption o)
    {
        m_mask |= quint16(1u << o);
        return *this;
    }
    constexpr TCopyOptions &operator>>(TCopyOption o)
    {
        m_mask &= quint16(~(1u << o));
        return *this;
    }
    constexpr quint16 mask() const { return m_mask; }

private:
    quint16 m_mask = 0;
};

enum TShellCopyMode { scmCopy = 1, scmQuiet = 2 };
using TShellCopyModes = quint8; // bit mask of TShellCopyMode

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

// Progress handler: a negative count opens a phase and announces its total, a positive
// one is the number of bytes done; the flag says whether the handler may throttle here.
using TFileProgressEvent = std::function<void(TFileAction AAction, qint64 ACount, bool ASpeedLimit)>;

// Result of an encryption or decryption run.
enum TOpResult { orOk, orError, orUserBreak };
