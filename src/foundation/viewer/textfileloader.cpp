/*
 * Reads a whole file into memory, decodes it with CodePageDecoder, turns its line ends into "\n"
 * through TextLines, and finds the section and error lines. Everything is returned in a Result
 * whose ok stays false, with error set, when opening, the size check or reading fails.
 */
#include "textfileloader.h"

#include <QFile>

namespace qv {

TextFileLoader::Result TextFileLoader::load(const QString &fileName, int codePage, const QString &sectionText,
                                            const QString &errorText)
{
    Result r;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = file.errorString();
        return r;
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxSize) {
        r.error = QStringLiteral("file too large");
        return r;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        r.error = file.errorString();
        return r;
    }
    CodePageDecoder::Result decoded = CodePageDecoder::decode(data, codePage);
    // Logs written on Windows end their lines with CR LF; lines are kept with "\n" alone.
    r.lines = TextLines::fromFileText(std::move(decoded.text), &r.crlf);
    r.codePage = decoded.codePage;
    r.bom = decoded.bom;
    r.codePageFailed = decoded.failed;
    // An empty section or error text gives no lines, because linesStartingWith returns none for an
    // empty marker.
    r.sectionLines = r.lines.linesStartingWith(sectionText);
    r.errorLines = r.lines.linesStartingWith(errorText);
    r.ok = true;
    return r;
}

} // namespace qv
