#pragma once

#include "codepagedecoder.h"
#include "textlines.h"

#include <QList>
#include <QString>

namespace qv {

// Reads a text file for the viewer and finds its section and error lines, without
// windows, so it can run in a worker thread.
class TextFileLoader {
public:
    struct Result {
        bool ok = false;
        QString error;    // why the file could not be read
        TextLines lines;  // line breaks normalised to "\n"
        int codePage = 0; // the code page used (see CodePageDecoder)
        CodePageDecoder::Bom bom = CodePageDecoder::bomNone;
        bool codePageFailed = false;
        bool crlf = false;       // the file ends its lines with CR LF
        QList<int> sectionLines; // 0-based numbers of lines that begin with the section text
        QList<int> errorLines;   // ... with the error text
    };

    // Largest file shown: the memo's text limit.
    static constexpr qint64 kMaxSize = 0x7FFFFFFF;

    static Result load(const QString &fileName, int codePage, const QString &sectionText,
                       const QString &errorText);
};

} // namespace qv
