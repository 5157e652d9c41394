#pragma once

#include "filestreamfd.h"

// Destination stream: creates the file (replacing it only when overwrite is set, else an
// existing file fails) and raises EWriteFileStreamError on any failure.
class TWriteFileStream : public TFdStream {
public:
    // WriteMode: 0x80000000 asks for the data to reach the disk when flushed (write-through).
    TWriteFileStream(const QString &fileName, bool overwrite, quint32 writeMode, unsigned mode = 0666);
};
