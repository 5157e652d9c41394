#include "mailer.h"

#include "foundation/environment.h"
#include "foundation/pathutils.h"
#include "foundation/standardfolders.h"

#include <QFileInfo>

TMailerTls TMailerTls::FromSettingsFolder(const QString &folder)
{
    TMailerTls tls;
    if (folder.isEmpty())
        return tls;
    const QString dir = qv::AddSeparator(folder);
    if (QFileInfo(dir + QStringLiteral("quorvaneroot.pem")).isFile())
        tls.CaFile = dir + QStringLiteral("quorvaneroot.pem");
    // A certificate without its key (or the reverse) cannot be presented: use neither.
    if (QFileInfo(dir + QStringLiteral("quorvane.crt")).isFile() &&
        QFileInfo(dir + QStringLiteral("quorvane.key")).isFile()) {
        tls.CertFile = dir + QStringLiteral("quorvane.crt");
        tls.KeyFile = dir + QStringLiteral("quorvane.key");
        // The suite's client keys are encrypted with this fixed passphrase; an unencrypted key
        // ignores it.
        tls.KeyPassword = QByteArrayLiteral("QvMailClient#6");
    }
    tls.TrustIni = dir + QStringLiteral("Quorvane.ini");
    return tls;
}

TMailerTls TMailerTls::Default()
{
    return FromSettingsFolder(qv::SuiteSettingsFolder());
}
