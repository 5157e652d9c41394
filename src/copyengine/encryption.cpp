/*
 * Runs whole-stream encryption and decryption on top of TCrypt's header, block and trailer calls.
 * It waits on the pause event before each read, reports cumulative progress after each read and
 * asks the cancel query after each block.
 */
#include "encryption.h"

#include "pauseevent.h"
#include "stream.h"
#include "writefilestreamerror.h"

using CopyEngine::EWriteFileStreamError;

TEncryption::TEncryption(const QByteArray &password, int mode, quint32 bufSize) : TCrypt(password, mode, bufSize)
{
}

TOpResult TEncryption::EncryptStreamEx(TStream *source, TStream *dest, bool speedLimit, const TStatusEvent &cancel)
{
    m_lastWriteError = 0;
    if (!WriteHeader(dest))
        return orError;
    qint64 total = 0;
    qint64 n = 0;
    do {
        if (FEvent)
            FEvent->Wait();
        // Reading goes on while each read fills the buffer; a short read, zero bytes included,
        // ends the data, so an empty source still gets a header and a trailer.
        n = source->Read(CBuffer.data(), CBufSize);
        if (n < 0)
            return orError;
        total += n;
        if (OnProgress)
            OnProgress(acEncrypt, total, speedLimit);
        EncryptBlock(CBuffer.data(), n);
        try {
            dest->Write(CBuffer.constData(), n);
        } catch (const EWriteFileStreamError &e) {
            m_lastWriteError = e.FCode;
            return orError;
        }
        // Cancelling returns before the trailer is written, so the destination is left incomplete.
        if (cancel && cancel())
            return orUserBreak;
    } while (n == qint64(CBufSize));
    return WriteTrailer(dest) ? orOk : orError;
}

bool TEncryption::EncryptStream(TStream *source, TStream *dest, bool speedLimit)
{
    return EncryptStreamEx(source, dest, speedLimit) == orOk;
}

TOpResult TEncryption::DecryptStreamEx(TStream *source, TStream *dest, qint64 length, bool speedLimit,
                                       const TStatusEvent &cancel)
{
    m_lastWriteError = 0;
    if (!ReadHeader(source))
        return orError;
    // The data length is the total minus the salt, the verifier (2) and the code (10); e.g.
    // AES-256 with 1000 bytes leaves 1000 - 16 - 12 = 972.
    qint64 remaining = length - SaltLength() - 12;
    if (remaining < 0)
        return orError;
    qint64 total = 0;
    while (remaining > 0) {
        if (FEvent)
            FEvent->Wait();
        const qint64 n = source->Read(CBuffer.data(), qMin<qint64>(CBufSize, remaining));
        // A source that ends before the announced length counts as an error.
        if (n <= 0)
            return orError;
        total += n;
        if (OnProgress)
            OnProgress(acDecrypt, total, speedLimit);
        DecryptBlock(CBuffer.data(), n);
        // With no destination the data is only decrypted and authenticated, as a check.
        if (dest) {
            try {
                dest->Write(CBuffer.constData(), n);
            } catch (const EWriteFileStreamError &e) {
                m_lastWriteError = e.FCode;
                return orError;
            }
        }
        remaining -= n;
        if (cancel && cancel())
            return orUserBreak;
    }
    return ReadTrailer(source) ? orOk : orError;
}

bool TEncryption::DecryptStream(TStream *source, TStream *dest, qint64 length, bool speedLimit)
{
    return DecryptStreamEx(source, dest, length, speedLimit) == orOk;
}
