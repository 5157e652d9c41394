#pragma once

#include "copythread.h"

// Compresses one file into a gz file (raw deflate in the gz container with the engine's
// size and key-mode subfields), optionally encrypted, and can verify it by inflating or
// decrypting it again.
class TGZipThread : public TCopyThread {
    Q_OBJECT
public:
    TGZipThread(const QString &ASourceName, const QString &ADestName, TEncryption *AEncryption, bool ASuspend,
                int ABufSize, QThread::Priority APriority = QThread::NormalPriority);
    TGZipThread(const TFileData &ASource, const QString &ADestName, TEncryption *AEncryption, bool ASuspend,
                QThread::Priority APriority = QThread::NormalPriority);
    ~TGZipThread() override;

    TZCompressionLevel CompressionLevel() const { return FCompLevel; }
    void SetCompressionLevel(TZCompressionLevel level);
    // A deflate level 0 to 9 beyond the four named ones.
    void SetDeflateLevel(int level) { m_deflateLevel = qBound(0, level, 9); }
    quint32 Crc() const { return FCrc; }
    QString Filename() const { return FName; }
    void SetFilename(const QString &name) { FName = name; }

protected:
    void Execute() override;
    void SizeBuffers(qint64 size) override;
    int CompressData(TStream *dest, bool speedLimit);
    // CompressData for a source that fits the buffer: one call into a whole-buffer
    // compressor, which is several times faster than streaming for small files.
    int CompressWhole(TStream *dest, bool speedLimit);
    // CompressData for a long source: chunks deflated on all cores into one stream.
    int CompressParallel(TStream *dest, bool speedLimit);
    // Inflates `length` compressed bytes; dest may be null (checking only).
    int InflateData(TStream *source, TStream *dest, qint64 length, bool speedLimit);
    int GzCompress();
    int GzVerify();
    // Compresses the source into an intermediate stream and encrypts that into sDest.
    int CompressAndEncrypt(bool compress);
    int EncryptErrorCode(TOpResult result);

    QString FName;
    int m_deflateLevel = -1;
    QByteArray m_outBuffer;

private:
    void initGz(TEncryption *encryption);
    bool writeBytes(TStream *dest, const QByteArray &bytes, int *rc);
};
