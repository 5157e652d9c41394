#pragma once

#include "gzipthread.h"

// The copy worker the programs create: takes every choice as one option set and writes a
// plain, gz, single-entry zip or encrypted copy, each optionally verified.
class TWinCopyThread : public TGZipThread {
    Q_OBJECT
public:
    TWinCopyThread(const QString &ASourceName, const QString &ADestName, TEncryption *AEncryption,
                   TCopyOptions AOptions, bool ASuspend, int ABufSize,
                   QThread::Priority APriority = QThread::NormalPriority);
    TWinCopyThread(const TFileData &ASource, const QString &ADestName, TEncryption *AEncryption,
                   TCopyOptions AOptions, bool ASuspend, QThread::Priority APriority = QThread::NormalPriority);
    ~TWinCopyThread() override;

    bool ZipCompress() const { return FZipCompress; }

protected:
    void Execute() override;
    int ZipCompressFile();
    int WriteZipData(bool deflate);
    int ZipVerify();
    int EncryptCopy();
    int DecryptVerify();

    bool FZipCompress = false;

private:
    void setErrFlag();
};
