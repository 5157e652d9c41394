#pragma once

#include "copytypes.h"
#include "crypt.h"

#include <functional>

// Encrypts and decrypts whole streams, reporting progress and asking a cancel query
// after every block.
class TEncryption : public TCrypt {
public:
    using TStatusEvent = std::function<bool()>;

    TEncryption(const QByteArray &password, int mode, quint32 bufSize = 0x10000);

    TFileProgressEvent OnProgress;

    TOpResult EncryptStreamEx(TStream *source, TStream *dest, bool speedLimit, const TStatusEvent &cancel = {});
    bool EncryptStream(TStream *source, TStream *dest, bool speedLimit);
    // length: the whole encrypted stream (header, data, code); dest may be null.
    TOpResult DecryptStreamEx(TStream *source, TStream *dest, qint64 length, bool speedLimit,
                              const TStatusEvent &cancel = {});
    bool DecryptStream(TStream *source, TStream *dest, qint64 length, bool speedLimit);
};
