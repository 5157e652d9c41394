/*
 * Shows a QMessageBox for a DialogLayer kind and button set, and maps the clicked button back to a
 * DialogLayer::Result. Helper functions turn a Buttons value into an ordered list of results, each
 * result into a standard button, an object name and a caption, and a Kind into an icon and a
 * default title. show builds the box from these, chooses the default button and the Escape button,
 * runs it and translates the click. The other static methods call show with a fixed kind and
 * button set.
 */
#include "messagedialog.h"

#include "dialogplacement.h"
#include "foundation/translate.h"

#include <QMessageBox>
#include <QPushButton>

namespace qv {
namespace {

struct ButtonInfo {
    DialogLayer::Result result;
    QMessageBox::StandardButton button;
    const char *objectName;
};

// One row per result. show looks rows up by result, so button order comes from resultsOf and not
// from this table.
const ButtonInfo kButtons[] = {
    {DialogLayer::ResultOk, QMessageBox::Ok, "btnOk"},
    {DialogLayer::ResultYes, QMessageBox::Yes, "btnYes"},
    {DialogLayer::ResultNo, QMessageBox::No, "btnNo"},
    {DialogLayer::ResultRetry, QMessageBox::Retry, "btnRetry"},
    {DialogLayer::ResultCancel, QMessageBox::Cancel, "btnCancel"},
};

// The order of results here is the order in which show adds the buttons. Any Buttons value not
// listed falls back to a single OK.
QList<DialogLayer::Result> resultsOf(DialogLayer::Buttons buttons)
{
    switch (buttons) {
    case DialogLayer::Ok:
        return {DialogLayer::ResultOk};
    case DialogLayer::OkCancel:
        return {DialogLayer::ResultOk, DialogLayer::ResultCancel};
    case DialogLayer::YesNo:
        return {DialogLayer::ResultYes, DialogLayer::ResultNo};
    case DialogLayer::YesNoCancel:
        return {DialogLayer::ResultYes, DialogLayer::ResultNo, DialogLayer::ResultCancel};
    case DialogLayer::RetryCancel:
        return {DialogLayer::ResultRetry, DialogLayer::ResultCancel};
    }
    return {DialogLayer::ResultOk};
}

// These captions replace the standard button texts, and they are taken through _() like the other
// dialog texts.
QString captionOf(DialogLayer::Result result)
{
    switch (result) {
    case DialogLayer::ResultOk:
        return _("OK");
    case DialogLayer::ResultCancel:
        return _("Cancel");
    case DialogLayer::ResultYes:
        return _("&Yes");
    case DialogLayer::ResultNo:
        return _("&No");
    case DialogLayer::ResultRetry:
        return _("&Retry");
    }
    return {};
}

QMessageBox::Icon iconOf(DialogLayer::Kind kind)
{
    switch (kind) {
    case DialogLayer::Error:
        return QMessageBox::Critical;
    case DialogLayer::Information:
        return QMessageBox::Information;
    case DialogLayer::Warning:
        return QMessageBox::Warning;
    case DialogLayer::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString MessageDialog::defaultTitle(Kind kind)
{
    switch (kind) {
    case DialogLayer::Error:
        return _("Error");
    case DialogLayer::Information:
        return _("Information");
    case DialogLayer::Warning:
        return _("Warning");
    case DialogLayer::Confirmation:
        return _("Confirmation");
    }
    return {};
}

DialogLayer::Result MessageDialog::show(QWidget *parent, const QPoint &pos, Kind kind, const QString &title,
                                        const QString &text, Buttons buttons, Result defaultResult)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageDialog"));
    box.setIcon(iconOf(kind));
    // An empty title falls back to the kind's default, such as "Warning".
    box.setWindowTitle(title.isEmpty() ? defaultTitle(kind) : title);
    // Texts from the programs use CR LF like their Windows originals.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    const QList<Result> results = resultsOf(buttons);
    QMap<QAbstractButton *, Result> resultOf;
    for (Result r : results) {
        for (const ButtonInfo &info : kButtons) {
            if (info.result != r)
                continue;
            QPushButton *b = box.addButton(info.button);
            b->setObjectName(QString::fromLatin1(info.objectName));
            b->setText(captionOf(r));
            resultOf.insert(b, r);
            // If defaultResult is not among the offered results, this loop marks no button as
            // default.
            if (r == defaultResult)
                box.setDefaultButton(b);
        }
    }
    // What closing the window means: the most cautious answer on offer.
    Result closeResult = results.contains(DialogLayer::ResultCancel) ? DialogLayer::ResultCancel
                         : results.contains(DialogLayer::ResultNo)   ? DialogLayer::ResultNo
                                                                     : DialogLayer::ResultOk;
    // Example: YesNo has no Cancel, so Escape maps to No. Ok alone maps to OK.
    for (auto it = resultOf.cbegin(); it != resultOf.cend(); ++it)
        if (it.value() == closeResult)
            box.setEscapeButton(it.key());

    DialogPlacement::place(&box, pos);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // A click on no button, or on one that is not in the map, counts as the close result.
    return clicked && resultOf.contains(clicked) ? resultOf.value(clicked) : closeResult;
}

void MessageDialog::error(QWidget *parent, const QPoint &pos, const QString &text, const QString &title)
{
    // The result is ignored, since OK is the only answer on offer.
    show(parent, pos, DialogLayer::Error, title, text, DialogLayer::Ok, DialogLayer::ResultOk);
}

void MessageDialog::information(QWidget *parent, const QPoint &pos, const QString &text, const QString &title)
{
    show(parent, pos, DialogLayer::Information, title, text, DialogLayer::Ok, DialogLayer::ResultOk);
}

void MessageDialog::warning(QWidget *parent, const QPoint &pos, const QString &text, const QString &title)
{
    show(parent, pos, DialogLayer::Warning, title, text, DialogLayer::Ok, DialogLayer::ResultOk);
}

bool MessageDialog::confirm(QWidget *parent, const QPoint &pos, const QString &text, const QString &title,
                            bool defaultYes)
{
    // Only Yes gives true. Closing the window counts as No, so it gives false.
    return show(parent, pos, DialogLayer::Confirmation, title, text, DialogLayer::YesNo,
                defaultYes ? DialogLayer::ResultYes : DialogLayer::ResultNo) == DialogLayer::ResultYes;
}

DialogLayer::Result MessageDialog::confirmOrCancel(QWidget *parent, const QPoint &pos, const QString &text,
                                                   const QString &title, Result defaultResult)
{
    // Closing the window here counts as Cancel, the most cautious of the three answers.
    return show(parent, pos, DialogLayer::Confirmation, title, text, DialogLayer::YesNoCancel, defaultResult);
}

bool MessageDialog::retry(QWidget *parent, const QPoint &pos, const QString &text, const QString &title)
{
    // Closing the window counts as Cancel, so it gives false just like pressing Cancel.
    return show(parent, pos, DialogLayer::Warning, title, text, DialogLayer::RetryCancel,
                DialogLayer::ResultRetry) == DialogLayer::ResultRetry;
}

} // namespace qv
