#pragma once

#include "copytypes.h"
#include "fileerrors.h"
#include "filedata.h"
#include "pauseevent.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TEncryption;
class TFdStream;
class TStream;

// Copies one file in a worker thread: plain copy with optional verification, from a path
// or from a device stream. The caller creates it, starts it, waits for Done (keeping its
// event loop running, e.g. with WaitDone), reads ErrorCode and SysErrorMsg and frees it.
// Progress calls run in the thread that created the object.
class TCopyThread : public QThread {
    Q_OBJECT
public:
    TCopyThread(const QString &ASourceName, const QString &ADestName, bool ASuspend, int ABufSize,
                QThread::Priority APriority = QThread::NormalPriority);
    TCopyThread(const TFileData &ASource, const QString &ADestName, bool ASuspend,
                QThread::Priority APriority = QThread::NormalPriority);
    ~TCopyThread() override;

    // Starts a worker created suspended.
    void Start();
    // Asks the transfer to stop after its current buffer (code 128).
    virtual void CancelThread();
    // Runs an event loop until the worker is done, so progress calls are delivered.
    void WaitDone();
    // Does the whole job in the calling thread instead of a worker, for callers that would
    // only wait anyway (a worker of their own, a command line): no thread is started per
    // file. Must be called from the thread that created the object; progress calls then
    // go straight to the handler. Pause and cancel work as for a worker when set from
    // another thread.
    void RunHere();

    bool Done() const { return m_done.load(); }
    int ErrorCode() const { return FError; }
    int ErrorType() const { return FErrFlag; }
    int Ratio() const { return FRatio; }
    QString SysErrorMsg() const { return FSysErrMsg; }

    bool Paused() const { return FPaused; }
    void SetPaused(bool paused);
    TFileProgressEvent OnProgress() const { return FOnProgress; }
    void SetOnProgress(const TFileProgressEvent &handler);

    bool CheckTime() const { return FCheckTime; }
    void SetCheckTime(bool v) { FCheckTime = v; }
    bool CopyAttr() const { return FCopyAttr; }
    void SetCopyAttr(bool v) { FCopyAttr = v; }
    bool CopyCreationTime() const { return FCopyCrTm; }
    void SetCopyCreationTime(bool v) { FCopyCrTm = v; }
    bool CopyPermissions() const { return FCopyAcl; }
    void SetCopyPermissions(bool v) { FCopyAcl = v; }
    bool CopyStorage() const { return FCopyStorage; }
    void SetCopyStorage(bool v) { FCopyStorage = v; }
    bool CopyAltStreams() const { return FCopyAltStreams; }
    void SetCopyAltStreams(bool v) { FCopyAltStreams = v; }
    bool CopyTimeStamp() const { return FCopyTimeStamp; }
    void SetCopyTimeStamp(bool v) { FCopyTimeStamp = v; }
    TShellCopyModes ShellCopy() const { return FShellCopy; }
    void SetShellCopy(TShellCopyModes v) { FShellCopy = v; }
    bool Overwrite() const { return FOverwrite; }
    void SetOverwrite(bool v) { FOverwrite = v; }
    // New copies are written under a temporary name and renamed when complete.
    bool TempName() const { return FTempName; }
    void SetTempName(bool v) { FTempName = v; }
    bool ResetArchiveBit() const { return FResetArchive; }
    void SetResetArchiveBit(bool v) { FResetArchive = v; }
    bool Verify() const { return FVerify; }
    void SetVerify(bool v) { FVerify = v; }
    quint32 VerifyDelay() const { return FMaxWait; }
    void SetVerifyDelay(quint32 seconds) { FMaxWait = seconds; }
    QString TempDir() const;
    void SetTempDir(const QString &dir);
    void SetNoWriteCache(bool v) { FWriteMode = v ? 0x88000000u : 0x08000000u; }

    // Bytes processed and written, for callers that show totals.
    qint64 SourceBytes() const { return UTotal; }
    qint64 CompressedBytes() const { return CTotal; }

protected:
    void run() override;
    virtual void Execute();
    virtual void Finish(int AError);
    virtual void DoProgress(TFileAction AAction, qint64 ACount, bool ASpeedLimit);

    // Stops the worker (cancel, resume, wait); every destructor calls it first.
    void StopWorker();
    bool SetSysError(int code);
    int OpenStreams();
    // Closes the streams; with discard the destination this run created is removed again.
    void ReleaseStreams(bool discard);
    int FillBuffer(TStream *source, qint64 count, qint64 *read);
    // Reads exactly `count` bytes into the buffer; a source that ends sooner is a read error.
    int FillExactly(TStream *source, qint64 count);
    // Writes to a destination; a failure gives 263 for a full disk, else `other`.
    int WriteTo(TStream *dest, const char *data, qint64 count, int other = CopyError::WriteFailed);
    int CopyData(TStream *source, TStream *dest, qint64 count, bool speedLimit);
    int CopyFile();
    int CompleteDest(bool storage, bool streams, bool acl);
    // Ends writing the destination: a failure (rc) discards it, success completes it (a
    // temporary that is still to be verified is renamed by Finish).
    int EndDest(int rc, bool storage, bool streams, bool acl);
    // Sizes the work buffer for a source of `size` bytes (negative: unknown): small files
    // get a small buffer, nothing above the size asked for at construction.
    virtual void SizeBuffers(qint64 size);
    // Opens the finished copy for reading it back, past the cache.
    int OpenForVerify(TFdStream *stream);
    int VerifyCopy();
    int ShellCopyFile();
    // Maps a destination write failure: disk full gives 263, anything else `other`.
    int WriteErrorCode(int err, int other);
    bool UserBreak() const { return FUserBreak.load(); }

    TFileProgressEvent FOnProgress;
    bool FCheckTime = true;
    TShellCopyModes FShellCopy = 0;
    bool FCompress = false;
    int FSysError = 0;
    bool FIStreamSource = false;
    bool FEnableSpLimit = false;
    bool FPaused = false;
    TPauseEvent FEvent;
    int FError = 0;
    int FErrFlag = 0x1000;
    QString FSysErrMsg;
    QString SourceName, DestName;
    QString SourceNameXL, DestNameXL;
    QString fTmpDir;
    TFileData SourceFileData;
    QByteArray FBuffer;
    std::shared_ptr<IFileStream> iSource;
    std::unique_ptr<TStream> sSource;
    std::unique_ptr<TFdStream> sDest;
    qint64 SrcSize = 0;
    quint32 FMaxWait = 5;
    quint32 FWriteMode = 0x08000000u;
    quint32 FBufSize = 0;
    std::atomic<bool> FUserBreak{false};
    bool FCopyTimeStamp = true;
    bool FCopyAttr = true;
    bool FResetArchive = false;
    bool FCopyCrTm = false;
    bool FCopyStorage = false;
    bool FCopyAltStreams = false;
    bool FCopyAcl = false;
    bool FOverwrite = false;
    bool FTempName = false;
    bool FVerify = false;
    TZCompressionLevel FCompLevel = zcDefault;
    quint32 FCrc = 0;
    qint64 UTotal = 0;
    qint64 CTotal = 0;
    int FRatio = -1;
    TEncryption *FCrypting = nullptr;
    TFileAction FAction = acNone;
    qint64 FCount = 0;

private:
    struct ProgressGate;
    void init(bool fromStream);
    int createDest();
    // Gives a finished temporary its final name; 0 or an error code (the temporary is gone then).
    int commitDest();
    int fastCopyData(qint64 count);
    unsigned m_srcMode = 0666;
    QString m_writePath;        // file being written: the destination or a temporary beside it
    bool m_destCreated = false; // this run created m_writePath
    QThread::Priority m_priority = QThread::NormalPriority;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_runningHere{false};
    std::shared_ptr<ProgressGate> m_gate;
};
