#include "enginecopier.h"

#include "copyengine/fileerrors.h"
#include "copyengine/wincopythread.h"

namespace {
constexpr int kBufferSize = 0x80000;
}

int EngineCopier::Copy(const QString &source, const QString &dest, quint16 options, QString *sysMsg)
{
    // Runs in a backup worker, which has nothing else to do while the copy runs.
    TWinCopyThread copy(source, dest, nullptr, TCopyOptions::fromMask(options), true, kBufferSize,
                        QThread::NormalPriority);
    copy.RunHere();
    if (sysMsg)
        *sysMsg = copy.SysErrorMsg();
    return copy.ErrorCode();
}

QString EngineCopier::ErrorText(int code) const
{
    return CopyErrorText(code);
}
