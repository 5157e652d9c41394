/*
 * Builds a hidden temporary name next to the destination and recognises such names again.
 */
#include "tempname.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr int kMaxNameBytes = 255;
const QLatin1String kSuffix(".part");

} // namespace

QString TempCopyName(const QString &dest)
{
    // Without a slash lastIndexOf gives -1, so the folder is empty and the whole string is the
    // name.
    const qsizetype slash = dest.lastIndexOf(QLatin1Char('/'));
    const QString folder = dest.left(slash + 1);
    QString name = dest.mid(slash + 1);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag = QStringLiteral(".qv");
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    // Keep within the file system's name limit; the tag and suffix are what matter.
    const int extra = 1 + int(tag.size() + kSuffix.size());
    while (!name.isEmpty() && QFile::encodeName(name).size() + extra > kMaxNameBytes)
        name.chop(1);
    return folder + QLatin1Char('.') + name + tag + kSuffix;
}

bool IsTempCopyName(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.qv[a-z0-9]{6}\\.part$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re.match(fileName).hasMatch();
}
