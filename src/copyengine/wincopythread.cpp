/*
 * Runs one file copy on the worker thread, picking from the option flags a shell, plain, gz,
 * single-entry zip or encrypted copy, then optionally reading the result back with the matching
 * verifier. The constructors turn the option set into flags and may start the thread at once, so
 * every flag is set before Start. Execute runs one writer and one verifier and hands the combined
 * result to Finish. The zip writer first writes the local header with zero or all-ones
 * placeholders, then streams the data, seeks back to patch CRC and sizes, and appends the central
 * directory and end records that CheckZipDirectory later reads back.
 */
#include "wincopythread.h"

#include "encryption.h"
#include "fileerrors.h"
#include "fileprops.h"
#include "filestreamfd.h"
#include "foundation/translate.h"
#include "zipformat.h"

#include <cerrno>

// Reads every option the worker uses into its flags. setErrFlag needs FZipCompress, FCompress and
// FCrypting already set, and Start must come last because the running thread reads these flags in
// Execute.
TWinCopyThread::TWinCopyThread(const QString &ASourceName, const QString &ADestName, TEncryption *AEncryption,
                               TCopyOptions o, bool ASuspend, int ABufSize, QThread::Priority APriority)
    : TGZipThread(ASourceName, ADestName, AEncryption, true, ABufSize, APriority)
{
    FCompress = o.contains(coCompress);
    FZipCompress = o.contains(coZipCompress);
    FOverwrite = o.contains(coOverwrite);
    FTempName = o.contains(coTempName);
    FCopyStorage = o.contains(coStorage);
    FCopyAltStreams = o.contains(coAltStreams);
    FCopyAttr = o.contains(coAttributes);
    FResetArchive = o.contains(coResetArchive);
    FCopyTimeStamp = o.contains(coTimeStamp);
    FCopyCrTm = o.contains(coCreationTime);
    FCopyAcl = o.contains(coPermissions);
    FVerify = o.contains(coVerify);
    FCheckTime = o.contains(coCheckTime);
    SetNoWriteCache(o.contains(coNoCache));
    setErrFlag();
    // With ASuspend set nothing runs until the caller calls Start.
    if (!ASuspend)
        Start();
}

// Reads only the compression, overwrite, temp-name, time-stamp, creation-time, check-time and
// cache options from the set. No other option in AOptions is read here.
TWinCopyThread::TWinCopyThread(const TFileData &ASource, const QString &ADestName, TEncryption *AEncryption,
                               TCopyOptions o, bool ASuspend, QThread::Priority APriority)
    : TGZipThread(ASource, ADestName, AEncryption, true, APriority)
{
    FCompress = o.contains(coCompress);
    FZipCompress = o.contains(coZipCompress);
    FOverwrite = o.contains(coOverwrite);
    FTempName = o.contains(coTempName);
    FCopyTimeStamp = o.contains(coTimeStamp);
    FCopyCrTm = o.contains(coCreationTime);
    FCheckTime = o.contains(coCheckTime);
    SetNoWriteCache(o.contains(coNoCache));
    setErrFlag();
    if (!ASuspend)
        Start();
}

// Picks the error kind reported for failures by precedence: a zip copy counts as Zip even when it
// is also compressed or encrypted, then gz, then encryption, and otherwise a plain copy.
void TWinCopyThread::setErrFlag()
{
    if (FZipCompress)
        FErrFlag = CopyError::Zip;
    else if (FCompress)
        FErrFlag = CopyError::GZip;
    else if (FCrypting)
        FErrFlag = CopyError::Encrypt;
    else
        FErrFlag = CopyError::Copy;
}

TWinCopyThread::~TWinCopyThread()
{
    // Calls StopWorker before the members of this object go away.
    StopWorker();
}

void TWinCopyThread::Execute()
{
    // A verified copy always writes without the write cache, whatever coNoCache said.
    if (FVerify)
        SetNoWriteCache(true);
    int rc = 0;
    // Runs the verifier only when the copy succeeded or ended with a warning. A verifier failure
    // replaces rc, while a verifier success leaves rc alone. Example: the copy returns a warning
    // and the verifier returns 0, so Finish still gets the warning.
    auto verifyAfter = [&rc](auto verify) {
        if (rc == 0 || CopyError::IsWarning(rc)) {
            const int vrc = verify();
            if (vrc != 0)
                rc = vrc;
        }
    };
    if (FShellCopy & scmCopy) {
        // Shell copy takes precedence over every other mode and is verified the same way as a
        // plain copy.
        rc = ShellCopyFile();
        if (FVerify)
            verifyAfter([this] { return VerifyCopy(); });
    } else if (FZipCompress) {
        // Zip is tested before gz, so with both set FCompress only makes ZipCompressFile deflate
        // the entry.
        rc = ZipCompressFile();
        if (FVerify)
            verifyAfter([this] { return ZipVerify(); });
    } else if (FCompress) {
        rc = GzCompress();
        if (FVerify)
            verifyAfter([this] { return GzVerify(); });
    } else if (FCrypting) {
        // Reached only without zip or gz. A zip copy that has a password is encrypted inside
        // ZipCompressFile instead.
        rc = EncryptCopy();
        if (FVerify)
            verifyAfter([this] { return DecryptVerify(); });
    } else {
        rc = CopyFile();
        if (FVerify)
            verifyAfter([this] { return VerifyCopy(); });
    }
    // Finish gets the copy result, or the verifier's code when verification failed.
    Finish(rc);
}

// Writes the entry data right after the local header. CTotal is taken from the stream positions
// before and after, so it counts every byte the chosen writer put on disk.
int TWinCopyThread::WriteZipData(bool deflate)
{
    const qint64 start = sDest->Position();
    int rc = 0;
    if (FCrypting) {
        rc = CompressAndEncrypt(deflate);
    } else if (deflate) {
        DoProgress(acCompress, -SrcSize, false);
        rc = CompressData(sDest.get(), true);
    } else {
        DoProgress(acCopy, -SrcSize, false);
        rc = CopyData(sSource.get(), sDest.get(), SrcSize, true);
    }
    // A source that ends early reads without error. This check turns the short read into
    // ReadFailed.
    if (rc == 0 && UTotal != SrcSize) {
        FSysErrMsg = _("The source ended before its size was reached");
        rc = CopyError::ReadFailed;
    }
    CTotal = sDest->Position() - start;
    return rc;
}

int TWinCopyThread::ZipCompressFile()
{
    int rc = OpenStreams();
    if (rc != 0) {
        ReleaseStreams(true);
        return rc;
    }
    const bool encrypted = FCrypting != nullptr;
    // Zip64 is decided from the source size before any data is written, because the local header
    // has to reserve room for 64-bit sizes.
    const bool zip64 = SrcSize > kZip64Threshold;
    // AE-2 is used for files under 20 bytes, and with it the CRC field stays zero. Non-empty data
    // is deflated when gz compression is asked for or the entry is encrypted, and an empty file is
    // always stored.
    const bool ae2 = encrypted && SrcSize < 20;
    const bool deflate = SrcSize > 0 && (FCompress || encrypted);
    bool utf8 = false;
    const QByteArray name = ZipNameBytes(FName, &utf8);
    // Version needed to extract, as the zip format defines it: 51 for AES, 45 for zip64, 20
    // otherwise. CheckZipDirectory accepts no higher values.
    const quint16 version = encrypted ? 51 : zip64 ? 45 : 20;
    quint16 flags = 0x0080;
    // Bit 11 marks the name bytes as UTF-8.
    if (utf8)
        flags |= 0x0800;
    // Bit 0 marks the entry as encrypted. 0x0002 goes with deflate only when the entry is not
    // encrypted.
    if (encrypted)
        flags |= 0x0001;
    else if (deflate)
        flags |= 0x0002;
    // Method 99 stands for WinZip AES, and the real method goes into the AES extra field.
    // Otherwise the method is 8 for deflate or 0 for stored.
    const quint16 method = encrypted ? 99 : deflate ? 8 : 0;
    const quint32 dosTime = FileTimeToDosTime(SourceFileData.TimeStamps.LastWriteTime);
    QByteArray aesExtra;
    // The AES extra field holds 7 data bytes: vendor version, "AE", key mode and the real method.
    // With its 4-byte header it is 11 bytes long, the 11 counted in the extra length below.
    if (encrypted) {
        PutLE16(aesExtra, kAesExtraId);
        PutLE16(aesExtra, 7);
        PutLE16(aesExtra, ae2 ? 2 : 1);
        aesExtra.append("AE", 2);
        aesExtra.append(char(FCrypting->KeyMode()));
        PutLE16(aesExtra, deflate ? 8 : 0);
    }

    // CRC and sizes are not known before the data is written, so they go out as zero, or as all
    // ones for zip64, and are patched afterwards. The CRC sits at offset 14, the sizes at 18 and
    // 22, and the name at 30.
    QByteArray local;
    PutLE32(local, kZipLocalSig);
    PutLE16(local, version);
    PutLE16(local, flags);
    PutLE16(local, method);
    PutLE32(local, dosTime);
    PutLE32(local, 0);
    PutLE32(local, zip64 ? 0xFFFFFFFFu : 0);
    PutLE32(local, zip64 ? 0xFFFFFFFFu : 0);
    PutLE16(local, quint32(name.size()));
    // The 20 is the zip64 field (4-byte header plus two 8-byte sizes) and the 11 is the AES field.
    // Example: a zip64, encrypted entry gets 31.
    PutLE16(local, (zip64 ? 20 : 0) + (encrypted ? 11 : 0));
    local.append(name);
    if (zip64) {
        // The uncompressed size comes first, then the compressed size, both zero until the patch.
        PutLE16(local, kZip64ExtraId);
        PutLE16(local, 16);
        PutLE64(local, 0);
        PutLE64(local, 0);
    }
    local.append(aesExtra);

    // The structures are written here; their failures are "could not write" without kind.
    auto writeStructure = [this](const QByteArray &bytes) {
        return WriteTo(sDest.get(), bytes.constData(), bytes.size(), CopyError::CannotWrite);
    };
    rc = writeStructure(local);
    if (rc == 0)
        rc = WriteZipData(deflate);
    if (rc == 0) {
        // With AE-2 the patch is empty, so the seek to 18 only positions the stream. Otherwise the
        // CRC is written at offset 14.
        const quint32 crc = ae2 ? 0 : FCrc;
        QByteArray patch;
        if (!ae2)
            PutLE32(patch, crc);
        rc = sDest->Seek(ae2 ? 18 : 14) ? writeStructure(patch) : int(CopyError::CannotWrite);
        QByteArray sizes;
        // Zip64 sizes go into the extra field, after the 30-byte header, the name and the field's
        // 4-byte header, and the 32-bit fields keep their all-ones markers. Without zip64 the
        // compressed size and then the uncompressed size go to offset 18.
        if (zip64) {
            PutLE64(sizes, quint64(UTotal));
            PutLE64(sizes, quint64(CTotal));
            if (rc == 0)
                rc = sDest->Seek(30 + name.size() + 4) ? writeStructure(sizes) : int(CopyError::CannotWrite);
        } else {
            PutLE32(sizes, quint32(CTotal));
            PutLE32(sizes, quint32(UTotal));
            if (rc == 0)
                rc = sDest->Seek(18) ? writeStructure(sizes) : int(CopyError::CannotWrite);
        }
        // The offsets count from the local header at the start of the destination. Example: an
        // 8-byte name, no zip64, the 11-byte AES field and 100 data bytes put the directory at 30
        // + 8 + 11 + 100 = 149.
        const qint64 cdOffset = 30 + name.size() + (zip64 ? 20 : 0) + aesExtra.size() + CTotal;
        QByteArray z64;
        // Only sizes above 4 GiB go into the central zip64 field, uncompressed first, which is the
        // order readCentral expects. With neither size that large the field is written with no
        // data.
        if (zip64) {
            QByteArray sizes64;
            if (UTotal > 0xFFFFFFFFLL)
                PutLE64(sizes64, quint64(UTotal));
            if (CTotal > 0xFFFFFFFFLL)
                PutLE64(sizes64, quint64(CTotal));
            PutLE16(z64, kZip64ExtraId);
            PutLE16(z64, quint32(sizes64.size()));
            z64.append(sizes64);
        }
        // "Version made by" and "version needed" are both set to version. The external attributes
        // are the low 16 bits of the file attributes, and the local offset is 0 because the entry
        // comes first.
        QByteArray central;
        PutLE32(central, kZipCentralSig);
        PutLE16(central, version);
        PutLE16(central, version);
        PutLE16(central, flags);
        PutLE16(central, method);
        PutLE32(central, dosTime);
        PutLE32(central, crc);
        PutLE32(central, CTotal > 0xFFFFFFFFLL ? 0xFFFFFFFFu : quint32(CTotal));
        PutLE32(central, UTotal > 0xFFFFFFFFLL ? 0xFFFFFFFFu : quint32(UTotal));
        PutLE16(central, quint32(name.size()));
        PutLE16(central, quint32(z64.size() + aesExtra.size()));
        PutLE16(central, 0);
        PutLE16(central, 0);
        PutLE16(central, 0);
        PutLE32(central, SourceFileData.FileAttr & 0xFFFF);
        PutLE32(central, 0);
        central.append(name).append(z64).append(aesExtra);
        const qint64 cdEnd = cdOffset + central.size();
        // The zip64 end record and its locator are written only when the directory ends past 4
        // GiB. The end record's offset field then holds all ones, which sends readers to the zip64
        // record. Its length of 44 leaves out the 12 bytes of signature and size field, and the
        // locator points to cdEnd.
        const bool z64End = cdEnd > 0xFFFFFFFFLL;
        QByteArray tail;
        if (z64End) {
            PutLE32(tail, kZip64EndSig);
            PutLE64(tail, 44);
            PutLE16(tail, 45);
            PutLE16(tail, 45);
            PutLE32(tail, 0);
            PutLE32(tail, 0);
            PutLE64(tail, 1);
            PutLE64(tail, 1);
            PutLE64(tail, quint64(central.size()));
            PutLE64(tail, quint64(cdOffset));
            PutLE32(tail, kZip64LocatorSig);
            PutLE32(tail, 0);
            PutLE64(tail, quint64(cdEnd));
            PutLE32(tail, 1);
        }
        // The end record declares one disk, one entry and no comment. CheckZipDirectory finds it
        // because it reaches exactly to the end of the file.
        PutLE32(tail, kZipEndSig);
        PutLE16(tail, 0);
        PutLE16(tail, 0);
        PutLE16(tail, 1);
        PutLE16(tail, 1);
        PutLE32(tail, quint32(central.size()));
        PutLE32(tail, z64End ? 0xFFFFFFFFu : quint32(cdOffset));
        PutLE16(tail, 0);
        // The patches moved the position back, so the seek to cdOffset is needed before the
        // directory and end records go out in one write.
        if (rc == 0)
            rc = sDest->Seek(cdOffset) ? writeStructure(central + tail) : int(CopyError::CannotWrite);
    }
    // Every path after a successful OpenStreams ends here with the result. The second argument is
    // false here, where EncryptCopy passes FCopyStorage.
    return EndDest(rc, false, FCopyAltStreams, FCopyAcl);
}

// Reads the written zip back: first the local header, then the full directory check, then the data
// itself. The data is inflated or copied to no destination while FCrc and UTotal are recomputed.
int TWinCopyThread::ZipVerify()
{
    TFdStream dest;
    int rc = OpenForVerify(&dest);
    if (rc != 0)
        return rc;
    // Announced before anything is read: the headers are part of what is checked.
    DoProgress(acVerify, FCrypting ? -dest.Size() : -UTotal, false);
    TZipFileInfo info;
    if (ReadZipLocalHeader(&dest, info) != 0)
        return CopyError::IllegalHeader;
    // Others must be able to read it: directory and end records agree with the entry.
    if (!CheckZipDirectory(&dest, info, &FSysErrMsg))
        return CopyError::VerifyFailed;
    // Cleared so the comparison below covers only the data just read back.
    FCrc = 0;
    UTotal = 0;
    // For AES, a key mode of 1 to 3 from the AES field replaces the engine's mode before CSize
    // bytes are decrypted. No CRC is compared on this path; the decryptor's result decides.
    if (info.Method == 99) {
        if (!FCrypting) {
            FSysErrMsg = _("The copy is encrypted and no password was given");
            return CopyError::VerifyFailed;
        }
        if (info.KeyMode >= 1 && info.KeyMode <= 3)
            FCrypting->SetKeyMode(info.KeyMode);
        const TOpResult r =
            FCrypting->DecryptStreamEx(&dest, nullptr, info.CSize, true, [this] { return UserBreak(); });
        return r == orOk ? 0 : r == orUserBreak ? int(CopyError::UserBreak) : int(CopyError::VerifyFailed);
    }
    if (info.Method == 8)
        rc = InflateData(&dest, nullptr, info.CSize, true);
    else
        rc = CopyData(&dest, nullptr, info.CSize, true);
    // For a streamed entry info holds the descriptor values, because CheckZipDirectory copied them
    // in.
    if (rc == 0 && (FCrc != info.Crc || UTotal != info.USize)) {
        FSysErrMsg = _("The copy differs from the source");
        rc = CopyError::VerifyFailed;
    }
    return rc;
}

// Writes a 10-byte header: "ZKE", a mode byte, the modification time in Unix seconds and the low
// 16 attribute bits. After it come the encryptor's own header, the data blocks encrypted in place
// in FBuffer, and the encryptor's trailer.
int TWinCopyThread::EncryptCopy()
{
    int rc = OpenStreams();
    if (rc != 0) {
        ReleaseStreams(true);
        return rc;
    }
    DoProgress(acEncrypt, -SrcSize, false);
    QByteArray h("ZKE", 3);
    // The key mode goes into bits 3 and 4, and bit 0 tells DecryptVerify that time and attributes
    // follow. Example: key mode 2 gives 0x43 | 0x10 = 0x53.
    h.append(char(0x43 | (FCrypting->KeyMode() << 3)));
    PutLE32(h, quint32(FileTimeToUnixTime(SourceFileData.TimeStamps.LastWriteTime)));
    PutLE16(h, SourceFileData.FileAttr & 0xFFFF);
    rc = WriteTo(sDest.get(), h.constData(), h.size(), CopyError::EncryptFailed);
    if (rc == 0 && !FCrypting->WriteHeader(sDest.get()))
        rc = EncryptErrorCode(orError);
    qint64 n = 0;
    // Each pass reads at most FBufSize bytes and never reads past SrcSize. The loop stops on a
    // short read or once SrcSize is reached, and a user break is seen only after the block is
    // written. Example: SrcSize 10 with FBufSize 4 reads 4, 4, then 2, and stops.
    while (rc == 0) {
        FEvent.Wait();
        const qint64 want = qMin<qint64>(FBufSize, SrcSize - UTotal);
        rc = FillBuffer(sSource.get(), want, &n);
        if (rc != 0)
            break;
        UTotal += n;
        DoProgress(acEncrypt, UTotal, true);
        FCrypting->EncryptBlock(FBuffer.data(), n);
        rc = WriteTo(sDest.get(), FBuffer.constData(), n, CopyError::EncryptFailed);
        if (rc != 0)
            break;
        if (UserBreak())
            rc = CopyError::UserBreak;
        if (n < qint64(FBufSize) || UTotal >= SrcSize)
            break;
    }
    if (rc == 0 && !FCrypting->WriteTrailer(sDest.get()))
        rc = EncryptErrorCode(orError);
    // A source that ended early leaves UTotal short of SrcSize, which is reported as ReadFailed.
    if (rc == 0 && UTotal != SrcSize) {
        FSysErrMsg = _("The source ended before its size was reached");
        rc = CopyError::ReadFailed;
    }
    return EndDest(rc, FCopyStorage, FCopyAltStreams, FCopyAcl);
}

// Accepts a copy with or without the engine header. With the header, the key mode comes from the
// mode byte and decryption starts after 4 or 10 header bytes. Without it, decryption starts at
// byte 0.
int TWinCopyThread::DecryptVerify()
{
    TFdStream dest;
    int rc = OpenForVerify(&dest);
    if (rc != 0)
        return rc;
    DoProgress(acVerify, -UTotal, false);
    char h[10];
    if (dest.Read(h, 4) != 4)
        return CopyError::CannotRead;
    const uchar mode = uchar(h[3]);
    // The mask lets only bits 0, 3 and 4 vary. Example: 0x53 passes, and (0x53 >> 3) & 3 gives key
    // mode 2.
    if (h[0] == 'Z' && h[1] == 'K' && h[2] == 'E' && (mode & ~0x19) == 0x42) {
        const int keyMode = (mode >> 3) & 3;
        // With bit 0 set, the stream goes back to the start and all 10 header bytes are read to
        // step past the time and attributes. With bit 0 clear, the 4 bytes already read are the
        // whole header.
        if ((mode & 1) && (!dest.Seek(0) || dest.Read(h, 10) != 10))
            return CopyError::CannotRead;
        // Key mode 0 keeps the mode the engine already has.
        if (keyMode != 0)
            FCrypting->SetKeyMode(keyMode);
    } else if (!dest.Seek(0)) {
        return CopyError::CannotRead;
    }
    // Decrypts everything from the current position to the end of the file, with no output.
    const TOpResult r = FCrypting->DecryptStreamEx(&dest, nullptr, dest.Size() - dest.Position(), true,
                                                   [this] { return UserBreak(); });
    return r == orOk ? 0 : r == orUserBreak ? int(CopyError::UserBreak) : int(CopyError::VerifyFailed);
}
