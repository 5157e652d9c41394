#pragma once

#include "filestream.h"

#include <QString>

#include <memory>

// The three time stamps of a file, as 64-bit file times in UTC
// (100-nanosecond intervals since 1 January 1601).
struct TFileTimestamps {
    bool Valid = false;
    qint64 CreationTime = 0;
    qint64 LastAccessTime = 0;
    qint64 LastWriteTime = 0;
};

// An opened device stream together with the transfer size the device prefers.
struct TFileStreamData {
    std::shared_ptr<IFileStream> FileStream;
    quint32 BufferSize = 0;

    void Reset()
    {
        FileStream.reset();
        BufferSize = 0;
    }
};

// One file to copy: name, size, attributes and time stamps, and for a device source its stream.
struct TFileData {
    QString FileName;
    QString FullPath;
    TFileStreamData StreamData;
    qint64 FileSize = 0;
    quint32 FileAttr = 0x20;
    TFileTimestamps TimeStamps;

    void Reset()
    {
        FileName.clear();
        FullPath.clear();
        FileSize = 0;
        FileAttr = 0x20;
        TimeStamps = TFileTimestamps();
        StreamData.Reset();
    }
};
