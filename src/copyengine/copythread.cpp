/*
 * Copies one file on a worker QThread, or in the calling thread through RunHere, from a path or
 * from a stream the caller supplies, and can verify the result by CRC. run calls Execute, which
 * runs CopyFile or ShellCopyFile: OpenStreams and createDest set up the streams, CopyData or
 * fastCopyData move the bytes, and EndDest/CompleteDest close the file and set its properties.
 * After that VerifyCopy may read the copy back, and Finish commits or discards it. The copy loops
 * share FBuffer, FCrc and UTotal with VerifyCopy, and m_writePath/m_destCreated track a
 * destination that is not yet the finished copy. FEvent pauses each loop step, FUserBreak stops
 * it, and DoProgress sends progress reports to the owner's thread.
 */
#include "copythread.h"

#include "devicesourcestream.h"
#include "encryption.h"
#include "fileerrors.h"
#include "fileprops.h"
#include "filestreamfd.h"
#include "foundation/translate.h"
#include "nulleventdispatcher.h"
#include "tempname.h"
#include "writefilestream.h"
#include "writefilestreamerror.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using CopyEngine::EWriteFileStreamError;

namespace {
// kDefaultBufSize applies when no buffer size is given; kMinBufSize is both the lower bound and
// the unit SizeBuffers rounds up to.
constexpr quint32 kDefaultBufSize = 0x80000;
constexpr quint32 kMinBufSize = 0x1000;
} // namespace

// Hand-shake of one progress call delivered in the owner's thread. Shared with the queued
// call, so a worker that stops waiting (owner being destroyed) leaves nothing dangling.
struct TCopyThread::ProgressGate {
    // Set only by StopWorker. It makes a queued progress call skip the handler and makes the
    // worker stop waiting for that call.
    std::atomic<bool> abandoned{false};
    // Released once per queued progress call, whether or not the handler ran; the worker polls it.
    QSemaphore done;
};

// A buffer size of 0 or less selects the default; init then raises it to at least kMinBufSize.
TCopyThread::TCopyThread(const QString &ASourceName, const QString &ADestName, bool ASuspend, int ABufSize,
                         QThread::Priority APriority)
    : SourceName(ASourceName), DestName(ADestName), m_priority(APriority)
{
    FBufSize = ABufSize > 0 ? quint32(ABufSize) : kDefaultBufSize;
    init(false);
    if (!ASuspend)
        Start();
}

// The data come from ASource's stream, so OpenStreams never opens FullPath for reading; FullPath
// is used only for naming and metadata.
TCopyThread::TCopyThread(const TFileData &ASource, const QString &ADestName, bool ASuspend,
                         QThread::Priority APriority)
    : SourceName(ASource.FullPath), DestName(ADestName), SourceFileData(ASource), m_priority(APriority)
{
    iSource = ASource.StreamData.FileStream;
    FBufSize = ASource.StreamData.BufferSize ? ASource.StreamData.BufferSize : kDefaultBufSize;
    init(true);
    if (!ASuspend)
        Start();
}

void TCopyThread::init(bool fromStream)
{
    FIStreamSource = fromStream;
    FBufSize = qMax(FBufSize, kMinBufSize);
    // Paths are used as they are; the extended-length form has no meaning here.
    SourceNameXL = SourceName;
    // Both the plain and the XL names are kept, and later code uses both.
    DestNameXL = DestName;
    // Each thread object gets its own gate; DoProgress copies the shared_ptr into every queued
    // call, so the gate outlives a worker that gave up waiting.
    m_gate = std::make_shared<ProgressGate>();
}

// The worker is stopped before the callbacks into this object are removed from FCrypting, so no
// encryption progress can reach a half-destroyed object.
TCopyThread::~TCopyThread()
{
    StopWorker();
    if (FCrypting) {
        FCrypting->OnProgress = nullptr;
        FCrypting->SetEvent(nullptr);
    }
}

void TCopyThread::StopWorker()
{
    if (!isRunning())
        return;
    // Set first, so a worker blocked in DoProgress returns. Then FUserBreak ends the copy loops,
    // and FEvent.Set wakes a paused worker that would otherwise block the wait below forever.
    m_gate->abandoned = true;
    FUserBreak = true;
    FEvent.Set();
    wait();
}

void TCopyThread::Start()
{
    // A thread object runs once: after Finish (m_done) or while RunHere is active, Start does
    // nothing.
    if (isRunning() || m_done || m_runningHere)
        return;
    if (!eventDispatcher())
        setEventDispatcher(new TNullEventDispatcher);
    start(m_priority);
}

void TCopyThread::RunHere()
{
    // exchange sets the flag and tests it in one step, so two callers cannot both run the copy.
    if (isRunning() || m_done || m_runningHere.exchange(true))
        return;
    run();
    m_runningHere = false;
}

void TCopyThread::CancelThread()
{
    FUserBreak = true;
}

void TCopyThread::WaitDone()
{
    if (!isRunning())
        return;
    if (!FOnProgress) {
        // Without a handler the worker never calls into this thread: no loop needed.
        wait();
        return;
    }
    // With a handler set, the worker blocks until this thread handles its queued progress calls,
    // so a plain wait() here would deadlock; the event loop handles those calls until the thread
    // finishes.
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    // The finished signal may already have gone out before the connection existed.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (isFinished())
            loop.quit();
    });
    // The 10 ms poll also ends the loop when finished was emitted before the connection above
    // existed.
    poll.start(10);
    if (!isFinished())
        loop.exec();
    wait();
}

// Pausing resets FEvent, so the worker stops at its next FEvent.Wait, which each loop step and
// Finish call. Once m_done is set, pausing is ignored.
void TCopyThread::SetPaused(bool paused)
{
    if (m_done || paused == FPaused)
        return;
    FPaused = paused;
    if (paused)
        FEvent.Reset();
    else
        FEvent.Set();
}

// Encryption progress goes through DoProgress, so it gets the same handoff to the owner's thread
// as copy progress.
void TCopyThread::SetOnProgress(const TFileProgressEvent &handler)
{
    FOnProgress = handler;
    if (FCrypting) {
        if (handler)
            FCrypting->OnProgress = [this](TFileAction a, qint64 c, bool s) { DoProgress(a, c, s); };
        else
            FCrypting->OnProgress = nullptr;
    }
}

void TCopyThread::SetTempDir(const QString &dir)
{
    // Only an existing folder is kept, stored with a trailing slash; anything else clears the
    // setting, and TempDir then falls back to the system temporary path.
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        fTmpDir = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    else
        fTmpDir.clear();
}

QString TCopyThread::TempDir() const
{
    // Looked up only when asked for: most copies never need a temporary folder.
    return fTmpDir.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : fTmpDir;
}

// A file smaller than the buffer shrinks it to size+1 rounded up to kMinBufSize: 5000 bytes gives
// (5001+4095) & ~4095 = 8192, 4096 gives 8192, and 0 gives 4096.
void TCopyThread::SizeBuffers(qint64 size)
{
    // One byte more than the file, so a read that hits the end shows it in one go.
    if (size >= 0 && size < qint64(FBufSize))
        FBufSize = qMax<quint32>(kMinBufSize, (quint32(size) + 1 + kMinBufSize - 1) & ~(kMinBufSize - 1));
    // The buffer is allocated here at its final size, after OpenStreams knows the source size.
    FBuffer.resize(qsizetype(FBufSize));
}

// ReleaseStreams(true) runs before Finish, so a destination left by the exception is removed
// rather than committed.
void TCopyThread::run()
{
    try {
        Execute();
    } catch (const std::exception &e) {
        // Nothing may escape the worker; the caller only ever sees a code.
        ReleaseStreams(true);
        FSysErrMsg = QString::fromLocal8Bit(e.what());
        Finish(CopyError::WriteFailed);
    }
}

void TCopyThread::Execute()
{
    if (FVerify)
        SetNoWriteCache(true);
    int rc = (FShellCopy & scmCopy) ? ShellCopyFile() : CopyFile();
    // A copy that ended with only a warning is still verified. A failed verify replaces the
    // warning; a passing one keeps it.
    if (FVerify && (rc == 0 || CopyError::IsWarning(rc))) {
        const int vrc = VerifyCopy();
        if (vrc != 0)
            rc = vrc;
    }
    Finish(rc);
}

void TCopyThread::Finish(int AError)
{
    // A paused worker holds here, so a paused copy is neither committed nor discarded until it is
    // resumed.
    FEvent.Wait();
    // A temporary still waiting for its verification: renamed now, or removed on failure.
    if (AError == 0 || CopyError::IsWarning(AError)) {
        // Verified copies are renamed to their final name only here, after VerifyCopy; a failed
        // rename becomes the result.
        if (const int rc = commitDest())
            AError = rc;
    } else if (m_destCreated) {
        ReleaseStreams(true);
    }
    // FRatio is per mille of compressed to uncompressed bytes: 250 compressed of 1000 gives 250.
    if (FCompress && UTotal > 0)
        FRatio = int(qRound64(double(CTotal) * 1000.0 / double(UTotal)));
    // A stored system error code replaces any message text set earlier.
    if (FSysError != 0)
        FSysErrMsg = SysErrorText(FSysError);
    if (AError != 0)
        FError = FErrFlag | AError;
    m_done = true;
}

// The last action and count are stored for readers before the handler runs. The start of a phase
// is reported with a negative count, such as -SrcSize.
void TCopyThread::DoProgress(TFileAction AAction, qint64 ACount, bool ASpeedLimit)
{
    if (!FOnProgress)
        return;
    FAction = AAction;
    FCount = ACount;
    FEnableSpLimit = ASpeedLimit;
    // Called in the object's own thread (RunHere there), the handler runs directly and nothing is
    // queued.
    if (QThread::currentThread() == thread()) {
        FOnProgress(AAction, ACount, ASpeedLimit);
        return;
    }
    // Runs the handler in the owner's thread and waits for it, but gives up when the
    // owner is tearing the worker down (it cannot serve the call then).
    std::shared_ptr<ProgressGate> gate = m_gate;
    // The lambda holds its own copy of gate, so it stays valid even after the worker stopped
    // waiting and the shared_ptr in the object was replaced or dropped.
    QMetaObject::invokeMethod(
        this,
        [this, gate, AAction, ACount, ASpeedLimit] {
            if (!gate->abandoned && FOnProgress)
                FOnProgress(AAction, ACount, ASpeedLimit);
            gate->done.release();
        },
        Qt::QueuedConnection);
    // Checks every 50 ms whether StopWorker gave up on the owner, so the worker never waits on an
    // owner that is being destroyed.
    while (!gate->done.tryAcquire(1, 50))
        if (gate->abandoned)
            return;
}

// Returns whether the code was an error, so callers can write if (SetSysError(...)); a 0 keeps the
// earlier FSysError.
bool TCopyThread::SetSysError(int code)
{
    if (code == 0)
        return false;
    FSysError = code;
    return true;
}

// No space, quota exceeded and file too large all become DiskFull; every other errno maps to the
// given code.
int TCopyThread::WriteErrorCode(int err, int other)
{
    return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? CopyError::DiskFull : other;
}

int TCopyThread::createDest()
{
    const QByteArray native = QFile::encodeName(DestNameXL);
    struct stat st;
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        FSysErrMsg = SysErrorText(EISDIR);
        return CopyError::CreateFailed;
    }
    // With FTempName set and overwriting off, an existing destination is refused up front, so the
    // rename in commitDest never has to fail.
    if (exists && !FOverwrite && FTempName) {
        FSysErrMsg = SysErrorText(EEXIST);
        return CopyError::CreateFailed;
    }
    try {
        if ((exists && FOverwrite) || FTempName) {
            // Written under a temporary name beside the destination and renamed when
            // complete: a failed or interrupted run never destroys the previous good
            // copy nor leaves a truncated file under the final name.
            for (int attempt = 0;; ++attempt) {
                // Up to ten names are tried: an EEXIST on attempts 0 to 8 tries again, while
                // attempt 9 or any other error goes to the outer catch as CreateFailed.
                const QString tmp = TempCopyName(DestNameXL);
                try {
                    sDest = std::make_unique<TWriteFileStream>(tmp, false, FWriteMode, m_srcMode);
                    m_writePath = tmp;
                    break;
                } catch (const EWriteFileStreamError &e) {
                    // Only a name clash is retried; any other error ends the attempts.
                    if (e.FCode != EEXIST || attempt > 8)
                        throw;
                }
            }
        } else {
            sDest = std::make_unique<TWriteFileStream>(DestNameXL, false, FWriteMode, m_srcMode);
            m_writePath = DestNameXL;
        }
    } catch (const EWriteFileStreamError &e) {
        FSysErrMsg = e.Message;
        return CopyError::CreateFailed;
    }
    m_destCreated = true;
    return 0;
}

// Gives the temporary file its final name. With overwrite, rename replaces the target; without it,
// renameat2 with RENAME_NOREPLACE fails with EEXIST when the name was taken meanwhile. Where that
// flag is missing, link then unlink gives the same refusal; where hard links are refused as well,
// a plain rename is the last resort.
int TCopyThread::commitDest()
{
    if (!m_destCreated)
        return 0;
    if (m_writePath != DestNameXL) {
        const QByteArray from = QFile::encodeName(m_writePath), to = QFile::encodeName(DestNameXL);
        int err = 0;
        if (FOverwrite) {
            if (::rename(from.constData(), to.constData()) != 0)
                err = errno;
        } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
            err = errno;
            // File systems without the no-replace rename: a hard link refuses an existing name too.
            if (err == EINVAL || err == ENOSYS) {
                err = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
                if (err == 0)
                    ::unlink(from.constData());
                else if (err == EPERM || err == EOPNOTSUPP)
                    err = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
            }
        }
        // The temporary file is removed and m_destCreated cleared, so a later ReleaseStreams(true)
        // removes nothing; EEXIST becomes FileExists.
        if (err != 0) {
            // Whoever took the name meanwhile keeps it.
            FSysErrMsg = SysErrorText(err);
            ::unlink(from.constData());
            m_destCreated = false;
            return err == EEXIST ? CopyError::FileExists : CopyError::RenameFailed;
        }
        m_writePath = DestNameXL;
    }
    m_destCreated = false; // complete: from here on it is the copy
    return 0;
}

// A stream source takes its size from SourceFileData and has no mode. A path source reads
// metadata, then opens and takes size and mode from that open's stat, which covers a file that
// changed in between.
int TCopyThread::OpenStreams()
{
    if (FIStreamSource) {
        SrcSize = SourceFileData.FileSize;
        if (!iSource) {
            FSysErrMsg = SysErrorText(EBADF);
            return CopyError::OpenFailed;
        }
        sSource = std::make_unique<TDeviceSourceStream>(iSource);
    } else {
        const int err = ReadFileData(SourceNameXL, SourceFileData);
        if (err != 0) {
            FSysErrMsg = SysErrorText(err);
            return CopyError::NotFound;
        }
        if (DestName.isEmpty())
            return CopyError::CreateFailed;
        auto src = std::make_unique<TFdStream>();
        struct stat st;
        if (const int oerr = src->OpenRead(SourceNameXL, &st)) {
            FSysErrMsg = SysErrorText(oerr);
            return CopyError::OpenFailed;
        }
        // Only the permission bits are kept; createDest passes them to the new file.
        m_srcMode = st.st_mode & 0777;
        SrcSize = qint64(st.st_size);
        SourceFileData.FileSize = SrcSize;
        sSource = std::move(src);
    }
    SizeBuffers(SrcSize);
    if (DestName.isEmpty())
        return CopyError::CreateFailed;
    // An existing read-only destination gets only the Archive attribute before a replacing copy; a
    // failure returns AttrFailed before anything is created.
    if (FOverwrite && QFileInfo::exists(DestNameXL)) {
        // Makes a read-only copy replaceable.
        if (SetSysError(SetFileAttr(DestNameXL, FileAttr::Archive)))
            return CopyError::AttrFailed;
    }
    return createDest();
}

// Closes both streams. discard also removes a destination that is not yet the finished copy; a
// committed or in-place finished file has m_destCreated cleared and is kept.
void TCopyThread::ReleaseStreams(bool discard)
{
    if (iSource)
        iSource->Commit();
    sSource.reset();
    sDest.reset();
    if (discard && m_destCreated) {
        // A partial or failed destination must never pass for a copy.
        ::unlink(QFile::encodeName(m_writePath).constData());
        m_destCreated = false;
    }
}

int TCopyThread::FillBuffer(TStream *source, qint64 count, qint64 *read)
{
    const qint64 n = source->Read(FBuffer.data(), count);
    if (n < 0) {
        FSysErrMsg = SysErrorText(source->LastError());
        *read = 0;
        return CopyError::ReadFailed;
    }
    *read = n;
    return 0;
}

// The size is fixed when the source is opened, so a source that shrinks during the copy ends with
// ReadFailed instead of a short copy.
int TCopyThread::FillExactly(TStream *source, qint64 count)
{
    qint64 n = 0;
    const int rc = FillBuffer(source, count, &n);
    if (rc != 0 || n == count)
        return rc;
    FSysErrMsg = _("The source ended before its size was reached");
    return CopyError::ReadFailed;
}

int TCopyThread::WriteTo(TStream *dest, const char *data, qint64 count, int other)
{
    try {
        dest->Write(data, count);
    } catch (const EWriteFileStreamError &e) {
        FSysErrMsg = e.Message;
        return WriteErrorCode(e.FCode, other);
    }
    return 0;
}

// Every byte read is added to FCrc and UTotal, which VerifyCopy later compares with the copy. A
// null dest only computes the CRC, and progress is reported as acVerify.
int TCopyThread::CopyData(TStream *source, TStream *dest, qint64 count, bool speedLimit)
{
    qint64 remaining = count;
    int rc = 0;
    while (remaining > 0 && rc == 0) {
        FEvent.Wait();
        // Each step moves at most one buffer: a 1.2 MB file with a 512 KiB buffer takes three
        // steps.
        const qint64 n = qMin<qint64>(FBufSize, remaining);
        rc = FillExactly(source, n);
        if (rc != 0)
            break;
        UTotal += n;
        DoProgress(dest ? acCopy : acVerify, UTotal, speedLimit);
        FCrc = quint32(crc32_z(FCrc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
        if (dest && (rc = WriteTo(dest, FBuffer.constData(), n)) != 0)
            break;
        if (UserBreak())
            rc = CopyError::UserBreak;
        remaining -= n;
    }
    return rc;
}

// Keeps no CRC, so it serves only copies that are not verified, or whose check reads the source
// again (ShellCopyFile).
int TCopyThread::fastCopyData(qint64 count)
{
    // In-kernel copy for plain copies that need no checksum; falls back to the buffer loop
    // where the file systems cannot do it.
    auto *src = static_cast<TFdStream *>(sSource.get());
    qint64 remaining = count;
    while (remaining > 0) {
        FEvent.Wait();
        const ssize_t n = ::copy_file_range(src->Handle(), nullptr, sDest->Handle(), nullptr,
                                            size_t(qMin<qint64>(FBufSize, remaining)), 0);
        if (n < 0) {
            const int err = errno;
            // The buffered loop takes over only before any byte was copied; a failure part-way
            // through is reported, not retried.
            if (UTotal == 0 && (err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP))
                return CopyData(sSource.get(), sDest.get(), remaining, true);
            FSysErrMsg = SysErrorText(err);
            // EIO is counted as a read failure; other errors go through WriteErrorCode.
            return err == EIO ? CopyError::ReadFailed : WriteErrorCode(err, CopyError::WriteFailed);
        }
        if (n == 0) {
            FSysErrMsg = _("The source ended before its size was reached");
            return CopyError::ReadFailed;
        }
        UTotal += n;
        remaining -= n;
        DoProgress(acCopy, UTotal, true);
        if (UserBreak())
            return CopyError::UserBreak;
    }
    return 0;
}

int TCopyThread::CopyFile()
{
    int rc = OpenStreams();
    if (rc == 0) {
        DoProgress(acCopy, -SrcSize, false);
        // The fast path needs a file descriptor source and no CRC, so verified or stream-sourced
        // copies always use the buffered loop.
        if (!FVerify && !FIStreamSource)
            rc = fastCopyData(SrcSize);
        else
            rc = CopyData(sSource.get(), sDest.get(), SrcSize, true);
    }
    return EndDest(rc, FCopyStorage, FCopyAltStreams, FCopyAcl);
}

int TCopyThread::CompleteDest(bool storage, bool streams, bool acl)
{
    int rc = 0;
    // For a verified copy, the data are flushed and the file's cached pages dropped before
    // closing; either failing discards the destination.
    if (FVerify) {
        if (SetSysError(sDest->Flush())) {
            ReleaseStreams(true);
            return CopyError::WriteFailed;
        }
        sDest->DropCache();
    }
    // A failed Close discards the destination, because unwritten data could otherwise pass for a
    // copy.
    if (SetSysError(sDest->Close())) {
        ReleaseStreams(true);
        return CopyError::WriteFailed;
    }
    ReleaseStreams(false);
    // Properties go onto the file being written, so a temporary arrives under its final
    // name complete with time stamp and mode.
    const QString &target = m_writePath;
    // Streams, summary and ACL apply only to path sources; the first warning blocks the later
    // ones, so at most one of these three is reported.
    if (!FIStreamSource) {
        if (streams && SetSysError(CopyFileStreams(SourceNameXL, target)))
            rc = CopyError::StreamsWarning;
        if (rc == 0 && storage) {
            TFileSummary summary;
            int err = ReadFileSummary(SourceNameXL, summary);
            if (err == 0)
                err = WriteFileSummary(target, summary);
            if (SetSysError(err))
                rc = CopyError::SummaryWarning;
        }
        if (rc == 0 && acl && SetSysError(CopyFileAcl(SourceNameXL, target)))
            rc = CopyError::AclWarning;
    }
    // The time stamp is set whenever asked for and overrides any earlier warning; attributes are
    // then tried only if nothing has failed yet.
    if (FCopyTimeStamp &&
        SetSysError(SetFileTimestamps(target, SourceFileData.TimeStamps, FCheckTime, FCopyCrTm, false)))
        rc = CopyError::TimestampWarning;
    if (rc == 0 && FCopyAttr) {
        quint32 wanted = SourceFileData.FileAttr;
        if (FResetArchive)
            wanted &= ~FileAttr::Archive;
        quint32 current = 0;
        int err = GetFileAttr(target, &current);
        // Attributes are rewritten only when the read-only bit differs from the wanted one; other
        // differences are left as they are.
        if (err == 0 && (current & FileAttr::ReadOnly) != (wanted & FileAttr::ReadOnly))
            err = SetFileAttr(target, wanted);
        if (SetSysError(err))
            rc = CopyError::AttrWarning;
    }
    // Without verification the temporary file is committed at once; verified copies wait until
    // Finish.
    if (m_writePath == DestNameXL) {
        m_destCreated = false; // written in place: it is the copy already
    } else if (!FVerify) {
        // A copy to be verified is renamed only once it passed (Finish).
        if (const int crc = commitDest())
            return crc;
    }
    return rc;
}

// Any error releases the streams and removes the partly written destination.
int TCopyThread::EndDest(int rc, bool storage, bool streams, bool acl)
{
    if (rc == 0)
        return CompleteDest(storage, streams, acl);
    ReleaseStreams(true);
    return rc;
}

int TCopyThread::OpenForVerify(TFdStream *stream)
{
    // Spreads FMaxWait seconds over 25 sleeps between 26 open attempts: FMaxWait 5 gives 200 ms
    // each and "(5000ms)" in the message.
    const quint32 delay = FMaxWait * 1000 / 25;
    int err = 0;
    // A user break skips the sleeps, but the remaining open attempts still run.
    for (int attempt = 0; attempt < 26; ++attempt) {
        err = stream->OpenRead(m_writePath.isEmpty() ? DestNameXL : m_writePath);
        if (err == 0) {
            stream->DropCache();
            return 0;
        }
        if (attempt < 25 && !UserBreak())
            QThread::msleep(delay);
    }
    FSysErrMsg = SysErrorText(err) + QStringLiteral(" (%1ms)").arg(delay * 25);
    return CopyError::VerifyOpenFailed;
}

// Reads the file just written (the temporary name if it is not committed yet) and compares its CRC
// and length with FCrc and UTotal from the copy pass.
int TCopyThread::VerifyCopy()
{
    TFdStream dest;
    int rc = OpenForVerify(&dest);
    if (rc != 0)
        return rc;
    DoProgress(acVerify, -UTotal, false);
    quint32 crc = 0;
    qint64 total = 0;
    for (;;) {
        FEvent.Wait();
        const qint64 n = dest.Read(FBuffer.data(), FBufSize);
        if (n < 0) {
            SetSysError(dest.LastError());
            return CopyError::VerifyFailed;
        }
        if (n == 0)
            break;
        total += n;
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
        DoProgress(acVerify, total, true);
        if (UserBreak())
            return CopyError::UserBreak;
    }
    if (crc != FCrc || total != UTotal) {
        FSysErrMsg = _("The copy differs from the source");
        return CopyError::VerifyFailed;
    }
    return 0;
}

// Copies like CopyFile with FVerify forced off, so the copy takes the fast path and CompleteDest
// commits at once. When verifying, the source is then read again to refill FCrc and UTotal, and
// Execute's VerifyCopy compares them with the committed copy.
int TCopyThread::ShellCopyFile()
{
    // The desktop's file operation amounts to a plain copy of data, mode and time here.
    TFileData data;
    if (const int err = ReadFileData(SourceNameXL, data)) {
        FSysErrMsg = SysErrorText(err);
        return CopyError::NotFound;
    }
    if (DestName.isEmpty())
        return CopyError::CreateFailed;
    DoProgress(acCopy, -1, false);
    const bool verify = FVerify;
    FVerify = false; // the source is read back below instead
    int rc = OpenStreams();
    if (rc == 0)
        rc = fastCopyData(SrcSize);
    if (rc == 0) {
        // Attributes and time stamp are always copied here; the caller's settings are restored
        // right after.
        const bool keepAttr = FCopyAttr, keepTime = FCopyTimeStamp;
        FCopyAttr = true;
        FCopyTimeStamp = true;
        rc = CompleteDest(false, false, false);
        FCopyAttr = keepAttr;
        FCopyTimeStamp = keepTime;
    } else {
        ReleaseStreams(true);
    }
    FVerify = verify;
    // Every failure other than a user break is reported as WriteFailed; warnings go on to the
    // source pass.
    if (rc != 0 && !CopyError::IsWarning(rc))
        return rc == CopyError::UserBreak ? rc : CopyError::WriteFailed;
    if (FVerify) {
        UTotal = 0;
        TFdStream src;
        if (const int err = src.OpenRead(SourceNameXL)) {
            FSysErrMsg = SysErrorText(err);
            return CopyError::VerifyFailed;
        }
        DoProgress(acVerify, -SrcSize, false);
        FCrc = 0;
        for (;;) {
            FEvent.Wait();
            const qint64 n = src.Read(FBuffer.data(), FBufSize);
            if (n < 0) {
                SetSysError(src.LastError());
                return CopyError::VerifyFailed;
            }
            if (n == 0)
                break;
            UTotal += n;
            DoProgress(acVerify, UTotal, true);
            FCrc = quint32(crc32_z(FCrc, reinterpret_cast<const Bytef *>(FBuffer.constData()), size_t(n)));
            if (UserBreak())
                return CopyError::UserBreak;
        }
    }
    // The creation time is set on the final name here, because CompleteDest was not asked to copy
    // it.
    if (FCopyTimeStamp && FCopyCrTm &&
        SetSysError(SetFileTimestamps(DestNameXL, SourceFileData.TimeStamps, FCheckTime, true, false)))
        return CopyError::TimestampWarning;
    return 0;
}
