#pragma once

#include "zipformat.h"

#include <QString>

class TEncryption;
class TStream;

// Reads back what the copy engine writes (gz, single-entry zip, encrypted copy) outside a
// worker: checks it (CRC or authentication code) or writes the original data back.
// Results are composed copy error codes, 0 for success.
class TCopyReader {
public:
    enum Format { fmUnknown, fmGz, fmZip, fmEncrypted };

    explicit TCopyReader(TEncryption *encryption = nullptr) : m_crypt(encryption) {}

    // Checks the file; the action part is that of the copy that wrote it.
    int Verify(const QString &path);
    // Writes the original data to dest (a file, or a folder that gets the stored name) with
    // its time stamp; a damaged source leaves no output behind.
    int Extract(const QString &path, const QString &dest);

    Format FileFormat() const { return m_format; }
    QString StoredName() const { return m_name; }
    QString OutputPath() const { return m_outPath; }
    QString SysErrorMsg() const { return m_message; }

private:
    int run(const QString &path, TStream *out);
    int decodeGz(TStream *in, TStream *out);
    int decodeZip(TStream *in, TStream *out);
    int decodeEncrypted(TStream *in, TStream *out);
    int decrypt(TStream *in, qint64 length, int keyMode, TStream *out);
    int inflateTo(TStream *in, qint64 length, TStream *out, quint32 *crc, qint64 *size);
    int copyTo(TStream *in, qint64 length, TStream *out, quint32 *crc);

    TEncryption *m_crypt;
    Format m_format = fmUnknown;
    QString m_name;
    QString m_outPath;
    QString m_message;
    qint64 m_modTime = 0; // file time for the extracted copy, 0 if unknown
};
