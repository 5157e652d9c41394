#include "textfileloader.h"

#include "linemarkers.h"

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
    r.text = std::move(decoded.text);
    // Logs written on Windows end their lines with CR LF; the memo wants one break per line.
    r.crlf = r.text.contains(QStringLiteral("\r\n"));
    if (r.text.contains(QLatin1Char('\r'))) {
        r.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        r.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    r.codePage = decoded.codePage;
    r.bom = decoded.bom;
    r.codePageFailed = decoded.failed;
    r.sectionLines = LineMarkers::scan(r.text, sectionText);
    r.errorLines = LineMarkers::scan(r.text, errorText);
    r.ok = true;
    return r;
}

} // namespace qv
