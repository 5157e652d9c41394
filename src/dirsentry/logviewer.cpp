#include "logviewer.h"

#include "foundation/translate.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void LogViewer::Show(QWidget *parent, const QString &file, const QString &title)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto *text = new QPlainTextEdit(QString::fromUtf8(f.readAll()));
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(800, 500);
    dialog.exec();
}
