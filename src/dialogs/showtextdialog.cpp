/*
 * Shows a text file in a window and lets the user move between its marked lines, search, print,
 * delete text or the whole file, and change the font or code page. Execute stores the request,
 * shows only the buttons asked for and starts startLoading, which reads the file on a worker
 * thread. The worker hands its result back to the GUI thread through a queued call to
 * finishLoading. A generation counter shared by these methods makes sure only the newest load is
 * shown. Edits made through deleteText rescan the marked lines and save the file in place.
 * LoadViewSettings and SaveViewSettings carry the window geometry and font through a settings
 * file.
 */
#include "showtextdialog.h"

#include "dialogplacement.h"
#include "finddialog.h"
#include "fixedfontdialog.h"
#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "foundation/viewer/fontstyle.h"
#include "foundation/viewer/linemarkers.h"
#include "foundation/viewer/textlines.h"
#include "foundation/viewer/textfileloader.h"
#include "foundation/viewer/textprinter.h"
#include "foundation/viewer/viewsettings.h"
#include "helpkeys.h"
#include "textlinesview.h"
#include "viewericons.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace qv;

namespace {

// Translates `text` and puts `name` in place of every "%s". For example, "\"%s\" not found!" with
// "a.log" becomes "\"a.log\" not found!".
QString withName(const char *text, const QString &name)
{
    return QString(_(text)).replace(QStringLiteral("%s"), name);
}

// Starts from the system's fixed-width font. If its point size falls outside the range
// FixedFontDialog accepts, it uses 10 points instead, so the font dialog can always show the
// current size.
QFont defaultFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    if (f.pointSize() < FixedFontDialog::kMinSize || f.pointSize() > FixedFontDialog::kMaxSize)
        f.setPointSize(10);
    return f;
}

} // namespace

// What the worker hands to the window: the file's lines and where its marked lines are.
struct TShowTextDialog::Loaded {
    // Filled on the worker thread and read on the GUI thread only after the queued call. The
    // shared_ptr keeps it alive between the two threads.
    TextFileLoader::Result result;
};

// The widgets are built before resize and before the help keys are installed, so both act on a
// finished window.
TShowTextDialog::TShowTextDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TShowTextDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    buildWindow();
    resize(860, 560);
    HelpKeys::install(this, QStringLiteral("qv-viewer.html"));
}

TShowTextDialog::~TShowTextDialog()
{
    // A load still running must not outlive the window it reports to.
    ++m_generation;
    // Blocks the GUI thread until every running read ends. This way no worker still runs when it
    // is deleted.
    for (QThread *t : std::as_const(m_workers))
        t->wait();
    // Workers whose queued finished handler has not run yet are still in the list and are deleted
    // here.
    qDeleteAll(m_workers);
    // Writes nothing unless LoadViewSettings remembered a settings file.
    SaveViewSettings();
}

// The button is parented to m_bar but not laid out; buildWindow adds it to the bar layout. With
// text beside the icon, the tooltip drops the mnemonic sign, so "&Open" shows as "Open". Icon-only
// buttons keep the text as their tooltip.
QToolButton *TShowTextDialog::addButton(const QString &name, const QString &text, const QIcon &icon,
                                        bool textBeside)
{
    auto *b = new QToolButton(m_bar);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    if (textBeside) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(QString(text).remove(QLatin1Char('&')));
    } else {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(text);
        b->setText(text);
    }
    return b;
}

void TShowTextDialog::buildWindow()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("pnTop"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);

    // Laid out left to right: open, update, font, code page, print, delete, search, sections, errors.
    auto *open = addButton(QStringLiteral("bbOpen"), _("&Open"), ViewerIcons::icon(ViewerIcons::Open), true);
    auto *update =
        addButton(QStringLiteral("bbUpdate"), _("Update"), ViewerIcons::icon(ViewerIcons::Update), false);
    auto *font =
        addButton(QStringLiteral("bbFont"), _("Select font"), ViewerIcons::icon(ViewerIcons::Font), false);
    auto *codePage = addButton(QStringLiteral("bbCodePage"), _("Select codepage"),
                               ViewerIcons::icon(ViewerIcons::CodePage), false);
    auto *print =
        addButton(QStringLiteral("bbPrint"), _("&Print"), ViewerIcons::icon(ViewerIcons::Print), true);
    auto *del =
        addButton(QStringLiteral("bbDelete"), _("&Delete"), ViewerIcons::icon(ViewerIcons::Delete), true);
    auto *search =
        addButton(QStringLiteral("bbSearch"), _("&Search"), ViewerIcons::icon(ViewerIcons::Search), true);
    auto *prevSect = addButton(QStringLiteral("bbPrevSection"), _("Go to previous section"),
                               ViewerIcons::icon(ViewerIcons::PrevSection), false);
    auto *nextSect = addButton(QStringLiteral("bbNextSection"), _("Go to next section"),
                               ViewerIcons::icon(ViewerIcons::NextSection), false);
    auto *prevErr = addButton(QStringLiteral("bbPrevError"), _("Go to previous error"),
                              ViewerIcons::icon(ViewerIcons::PrevError), false);
    auto *nextErr = addButton(QStringLiteral("bbNextError"), _("Go to next error"),
                              ViewerIcons::icon(ViewerIcons::NextError), false);
    auto *close =
        addButton(QStringLiteral("bbClose"), _("Close"), ViewerIcons::icon(ViewerIcons::Close), true);
    // Every button except Close goes on the left. The stretch then pushes Close to the right edge.
    for (QToolButton *b :
         {open, update, font, codePage, print, del, search, prevSect, nextSect, prevErr, nextErr})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(close);

    // The menu lists the automatic choice first, then a separator, then each code page from
    // CodePageDecoder. The actions share one QActionGroup, so at most one is checked. Each action
    // stores its page number in its data, which finishLoading reads to set the check marks.
    m_codePageMenu = new QMenu(codePage);
    m_codePageMenu->setObjectName(QStringLiteral("pmCodePage"));
    auto *group = new QActionGroup(m_codePageMenu);
    QList<int> pages = {CodePageDecoder::cpAutomatic};
    pages += CodePageDecoder::codePages();
    for (int cp : pages) {
        QAction *a = m_codePageMenu->addAction(CodePageDecoder::caption(cp));
        a->setObjectName(QStringLiteral("miCodePage%1").arg(cp));
        a->setData(cp);
        a->setCheckable(true);
        group->addAction(a);
        // The lambda captures `cp` by value, so each action reloads with its own page.
        connect(a, &QAction::triggered, this, [this, cp] { chooseCodePage(cp); });
        if (cp == CodePageDecoder::cpAutomatic)
            m_codePageMenu->addSeparator();
    }
    codePage->setMenu(m_codePageMenu);
    codePage->setPopupMode(QToolButton::InstantPopup);

    connect(open, &QToolButton::clicked, this, &TShowTextDialog::openFile);
    connect(update, &QToolButton::clicked, this, &TShowTextDialog::ReloadText);
    connect(font, &QToolButton::clicked, this, &TShowTextDialog::selectFont);
    connect(print, &QToolButton::clicked, this, &TShowTextDialog::printText);
    connect(del, &QToolButton::clicked, this, [this] { deleteText(false); });
    connect(search, &QToolButton::clicked, this, &TShowTextDialog::showFind);
    connect(prevSect, &QToolButton::clicked, this, [this] { goSection(false); });
    connect(nextSect, &QToolButton::clicked, this, [this] { goSection(true); });
    connect(prevErr, &QToolButton::clicked, this, [this] { goError(false); });
    connect(nextErr, &QToolButton::clicked, this, [this] { goError(true); });
    connect(close, &QToolButton::clicked, this, &QDialog::close);

    m_memo = new TextLinesView(this);
    m_memo->setObjectName(QStringLiteral("mmText"));
    m_memo->setFont(defaultFont());
    // Lets eventFilter catch the Delete key before the view handles it.
    m_memo->installEventFilter(this);
    connect(m_memo, &TextLinesView::cursorPositionChanged, this, &TShowTextDialog::updatePosition);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    m_position = new QLabel(status);
    m_position->setObjectName(QStringLiteral("lbPosition"));
    m_position->setMinimumWidth(200);
    m_message = new QLabel(status);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    status->addWidget(m_position);
    status->addWidget(m_message, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_memo, 1);
    layout->addWidget(status);
}

// bbUpdate follows the sbOpen bit. The section buttons also need a non-empty SectText, and the
// error buttons a non-empty ErrText. For example, sbAll with an empty ErrText hides both error
// buttons. Every name looked up here is created in buildWindow, so findChild finds each one.
void TShowTextDialog::layoutButtons(int buttons)
{
    auto show = [this](const char *name, bool visible) {
        m_bar->findChild<QToolButton *>(QString::fromLatin1(name))->setVisible(visible);
    };
    show("bbOpen", buttons & sbOpen);
    show("bbUpdate", buttons & sbOpen);
    show("bbFont", buttons & sbFont);
    show("bbCodePage", buttons & sbCodePage);
    show("bbPrint", buttons & sbPrint);
    show("bbDelete", buttons & sbDelete);
    show("bbSearch", buttons & sbSearch);
    show("bbPrevSection", (buttons & sbSections) && !SectText.isEmpty());
    show("bbNextSection", (buttons & sbSections) && !SectText.isEmpty());
    show("bbPrevError", (buttons & sbErrors) && !ErrText.isEmpty());
    show("bbNextError", (buttons & sbErrors) && !ErrText.isEmpty());
}

bool TShowTextDialog::Execute(const QString &Title, const QString &TextDatei, const QString &PrevCap1,
                              const QString &NextCap1, const QString &SrchText1, const QString &PrevCap2,
                              const QString &NextCap2, const QString &SrchText2, const QString &Filter,
                              const QPoint &APos, int Line, TShowDlgType DlgType, int Buttons, int CodePage)
{
    // A missing file is reported and rejected before any state changes, so an open viewer keeps
    // its current file.
    if (!QFileInfo(TextDatei).isFile()) {
        Dialogs()->message(DialogLayer::Error, Title, _("File: ") + withName("\"%s\" not found!", TextDatei),
                           DialogLayer::Ok, DialogLayer::ResultOk);
        return false;
    }
    FTitle = Title;
    TextName = TextDatei;
    SectText = SrchText1;
    ErrText = SrchText2;
    FFilter = Filter;
    LPos = Line;
    FDlgType = DlgType;
    // Once the user picks a page from the menu, later Execute calls no longer override it.
    if (!m_codePageChosen)
        FCodePage = CodePage;
    // An empty caption keeps the tooltip the button already has.
    auto hint = [this](const char *name, const QString &text) {
        if (!text.isEmpty())
            m_bar->findChild<QToolButton *>(QString::fromLatin1(name))->setToolTip(text);
    };
    hint("bbPrevSection", PrevCap1);
    hint("bbNextSection", NextCap1);
    hint("bbPrevError", PrevCap2);
    hint("bbNextError", NextCap2);
    layoutButtons(Buttons);
    updateCaption();
    setMessage(QString());

    // Taken before anything below can show the window. It separates a first request from a repeat
    // one.
    const bool wasVisible = isVisible();
    m_memo->setFocus();
    // Placement happens only on the first showing, and only when the settings file gave no
    // geometry and the position is usable.
    if (!wasVisible && !PosFromIni && DialogPlacement::isUsable(APos))
        DialogPlacement::place(this, APos, false);
    // Loading starts before exec, so the modal event loop delivers the queued result.
    startLoading();
    if (wasVisible) {
        // A second request: the file was read again, now bring the window forward.
        showNormal();
        raise();
        activateWindow();
        return true;
    }
    if (DlgType == stModal) {
        // Blocks until the window closes. Execute returns true however it was closed.
        exec();
    } else {
        show();
        raise();
        activateWindow();
    }
    return true;
}

bool TShowTextDialog::Execute(const QString &Title, const QString &TextDatei, const QString &PrevCap1,
                              const QString &NextCap1, const QString &SrchText1, const QString &PrevCap2,
                              const QString &NextCap2, const QString &SrchText2, const QString &Filter,
                              const QPoint &APos, int Line, TShowDlgType DlgType, int Buttons,
                              const TPrinterSettings &PrtSettings, int CodePage)
{
    // Stores the settings used later by printText and printTo, then does the same as the other
    // overload.
    PrinterSettings = PrtSettings;
    return Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter,
                   APos, Line, DlgType, Buttons, CodePage);
}

void TShowTextDialog::updateCaption()
{
    setWindowTitle(FTitle + QStringLiteral(" [") + TextName + QStringLiteral("]"));
}

void TShowTextDialog::ReloadText()
{
    // Does nothing until a file name has been set.
    if (!TextName.isEmpty())
        startLoading();
}

void TShowTextDialog::startLoading()
{
    // Each request gets a new number, so finishLoading drops older results. For example, two quick
    // reloads get 3 and 4. When result 3 arrives, 3 differs from m_generation 4 and is ignored.
    const int generation = ++m_generation;
    m_loading = true;
    setMessage(_("Loading ..."));
    // The worker gets copies of these members and never reads the dialog itself.
    const QString name = TextName;
    const int codePage = FCodePage;
    const QString sect = SectText;
    const QString err = ErrText;
    QPointer<TShowTextDialog> self(this);
    QThread *worker = QThread::create([=] {
        auto loaded = std::make_shared<Loaded>();
        loaded->result = TextFileLoader::load(name, codePage, sect, err);
        // A failed read is shown as a single error line instead of the file's text.
        if (!loaded->result.ok)
            loaded->result.lines =
                TextLines(QStringLiteral("*** ") + withName("Error loading file: \"%s\"", name));
        QMetaObject::invokeMethod(
            self,
            [self, generation, loaded] {
                // The QPointer check skips the call when the dialog no longer exists.
                if (self)
                    self->finishLoading(generation, loaded);
            },
            Qt::QueuedConnection);
    });
    // The worker stays listed until its finished signal reaches this object. Then it is removed
    // and deleted later. The destructor waits for all workers still listed.
    m_workers.append(worker);
    connect(worker, &QThread::finished, this, [this, worker] {
        m_workers.removeAll(worker);
        worker->deleteLater();
    });
    worker->start();
}

void TShowTextDialog::finishLoading(int generation, const std::shared_ptr<Loaded> &data)
{
    if (generation != m_generation)
        return; // a newer request is on its way
    m_loading = false;
    TextFileLoader::Result &r = data->result;
    // The lines are moved into a shared TextLines that the view takes over.
    m_memo->setLines(std::make_shared<TextLines>(std::move(r.lines)));

    m_sections = r.sectionLines;
    m_errors = r.errorLines;
    m_bom = r.bom;
    m_fileCodePage = r.codePage;
    m_crlf = r.crlf;
    setMessage(QString());
    // Checks the menu entry that matches FCodePage, whether it came from Execute or from the menu.
    for (QAction *a : m_codePageMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == FCodePage);
    if (r.codePageFailed) {
        // Remember the fallback, so the next reading does not fail the same way.
        FCodePage = CodePageDecoder::cpAnsi;
        for (QAction *a : m_codePageMenu->actions())
            if (a->isCheckable())
                a->setChecked(a->data().toInt() == FCodePage);
        const QString text = _("Invalid code page - Windows default is used!");
        setMessage(text);
        // The tooltip appears just below the code-page button, and only when that button is shown.
        QWidget *button = m_bar->findChild<QToolButton *>(QStringLiteral("bbCodePage"));
        if (button->isVisible())
            QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), text, button);
    }

    // LPos counts from 1; moveToLine counts from 0. For example, LPos 5 in a 120-line file puts
    // the caret on line index 4, centred. LPos 0, LPos 5 in a 3-line file, or a failed read all go
    // to the end.
    if (r.ok && LPos > 0 && LPos <= m_memo->lineCount()) {
        moveToLine(LPos - 1, false);
    } else {
        m_memo->moveToEnd();
        m_memo->ensureCaretVisible();
    }
    updatePosition();
    // Tells waiting callers that the text or its error line is now shown.
    Q_EMIT loaded();
}

int TShowTextDialog::currentLine() const
{
    // The view's caret line counts from 0; callers get a number counted from 1.
    return m_memo->caretLine() + 1;
}

int TShowTextDialog::lineCount() const
{
    return m_memo->lineCount();
}

QString TShowTextDialog::positionText() const
{
    return m_position->text();
}

QString TShowTextDialog::messageText() const
{
    return m_message->text();
}

void TShowTextDialog::updatePosition()
{
    // The first "%u" in the translated template gets the caret line, and any further "%u" gets the
    // line count. For example, the caret on index 6 of 120 lines gives " Line: 7 of 120".
    QString text = _(" Line: %u of %u");
    const int first = text.indexOf(QStringLiteral("%u"));
    if (first >= 0)
        text.replace(first, 2, QString::number(currentLine()));
    text.replace(QStringLiteral("%u"), QString::number(lineCount()));
    m_position->setText(text);
}

void TShowTextDialog::setMessage(const QString &text)
{
    m_message->setText(text);
}

void TShowTextDialog::moveToLine(int line, bool toTop)
{
    // Puts the caret at column 0 of a 0-based line. Navigation shows that line at the top; the
    // first load centres it.
    m_memo->setCaret({line, 0});
    if (toTop) {
        // The found line is shown at the top, with the lines it introduces below it.
        m_memo->scrollToLine(line);
    } else {
        m_memo->centerOnCaret();
    }
}

void TShowTextDialog::navigate(const QList<int> &lines, bool forward, const QString &noMore)
{
    // A negative result is taken to mean no marked line lies further in that direction.
    const int target = LineMarkers::next(lines, m_memo->caretLine(), forward);
    if (target < 0) {
        // With no mark left, the caret goes to the end or the start, and the message says so.
        if (forward)
            m_memo->moveToEnd();
        else
            m_memo->moveToStart();
        m_memo->ensureCaretVisible();
        setMessage(noMore);
    } else {
        moveToLine(target, true);
        setMessage(QString());
    }
    updatePosition();
}

void TShowTextDialog::goSection(bool forward)
{
    navigate(m_sections, forward, _("No further sections!"));
}

void TShowTextDialog::goError(bool forward)
{
    navigate(m_errors, forward, _("No further errors!"));
}

bool TShowTextDialog::findText(const QString &text, int flags)
{
    // `flags` is read as QTextDocument::FindFlags, for example FindBackward or
    // FindCaseSensitively. A success clears any earlier "not found" message.
    const bool found = m_memo->find(text, QTextDocument::FindFlags(flags));
    setMessage(found ? QString() : withName("\"%s\" not found!", text));
    updatePosition();
    return found;
}

void TShowTextDialog::showFind()
{
    // Made once and kept through a QPointer. The search signal is therefore connected only once.
    if (!m_find) {
        m_find = new FindDialog(this);
        connect(m_find, &FindDialog::findNext, this,
                [this](const QString &text, QTextDocument::FindFlags flags) { findText(text, int(flags)); });
    }
    const QString selected = m_memo->selectedText();
    // A selection is copied into the search field only when it lies within one line.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        m_find->setText(selected);
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void TShowTextDialog::chooseCodePage(int codePage)
{
    // Marks the page as the user's own, so Execute keeps it. The file is then read again in that
    // page.
    m_codePageChosen = true;
    FCodePage = codePage;
    ReloadText();
}

QFont TShowTextDialog::textFont() const
{
    return m_memo->font();
}

void TShowTextDialog::setTextFont(const QFont &font)
{
    m_memo->setFont(font);
}

void TShowTextDialog::selectFont()
{
    QFont font = m_memo->font();
    // The view's font changes only when the dialog is accepted.
    if (FixedFontDialog::getFont(this, _("Select font"), &font))
        setTextFont(font);
}

void TShowTextDialog::openFile()
{
    // The file dialog opens in the current file's folder.
    const QString start = TextName.isEmpty() ? QString() : QFileInfo(TextName).absolutePath();
    const QString name = QFileDialog::getOpenFileName(this, FTitle, start, qtFilter(FFilter));
    if (name.isEmpty())
        return;
    TextName = name;
    // A newly opened file has no target line, so finishLoading puts the caret at its end.
    LPos = 0;
    updateCaption();
    startLoading();
}

QString TShowTextDialog::qtFilter(const QString &filter)
{
    // "Log files|*.log|all|*.*" becomes "Log files (*.log);;all (*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the text in pairs of caption and masks; a final caption without masks is dropped.
    // Semicolons between masks become spaces, so "*.log;*.txt" becomes "*.log *.txt". An empty
    // filter gives an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (masks == QStringLiteral("*.*"))
            masks = QStringLiteral("*");
        out.append(parts.at(i) + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

int TShowTextDialog::printTo(QPagedPaintDevice *device, bool selectionOnly)
{
    QStringList lines;
    const TextLines &text = m_memo->lines();
    int first = 0;
    int last = text.lineCount() - 1;
    if (selectionOnly && m_memo->hasSelection()) {
        first = text.lineOf(m_memo->selectionStart());
        last = text.lineOf(m_memo->selectionEnd());
    }
    for (int i = first; i <= last; ++i)
        lines.append(text.line(i).toString());
    // Returns the page count that TextPrinter reports.
    return TextPrinter(FTitle, TextName, PrinterSettings).print(device, lines);
}

void TShowTextDialog::printText()
{
    bool selectionOnly = false;
    if (m_memo->hasSelection()) {
        // Asks only when text is selected. Cancel stops the print, No prints every line, and Yes
        // prints the selected lines.
        const auto answer = Dialogs()->message(DialogLayer::Confirmation, FTitle, _("Print selected lines?"),
                                               DialogLayer::YesNoCancel, DialogLayer::ResultYes);
        if (answer == DialogLayer::ResultCancel)
            return;
        selectionOnly = answer == DialogLayer::ResultYes;
    }
    QPrinter printer(QPrinter::HighResolution);
    // A printer name from the settings is preselected in the print dialog.
    if (!PrinterSettings.PrtName.isEmpty())
        printer.setPrinterName(PrinterSettings.PrtName);
    printer.setDocName(FTitle);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(&printer, selectionOnly);
}

bool TShowTextDialog::saveText(bool asUtf8)
{
    QString text = m_memo->toPlainText();
    // A file read with CRLF line ends is written back with CRLF line ends.
    if (m_crlf)
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Writes UTF-8 with a byte order mark, or keeps the code page and byte order mark the file was
    // read with.
    const QByteArray bytes =
        asUtf8 ? CodePageDecoder::encode(text, CodePageDecoder::cpUtf8, CodePageDecoder::bomUtf8)
               : CodePageDecoder::encode(text, m_fileCodePage, m_bom);
    // Written aside and swapped in, so a failure never leaves half a log.
    QSaveFile file(TextName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Dialogs()->message(DialogLayer::Error, FTitle, withName("Error writing to \"%s\"", TextName),
                           DialogLayer::Ok, DialogLayer::ResultOk);
        return false;
    }
    // After a UTF-8 save the file is remembered as UTF-8, so later saves from the Delete key keep
    // that encoding.
    if (asUtf8) {
        m_bom = CodePageDecoder::bomUtf8;
        m_fileCodePage = CodePageDecoder::cpUtf8;
    }
    return true;
}

void TShowTextDialog::rescanMarkers()
{
    // Deleting text shifts line numbers, so both mark lists are rebuilt from the lines now in the
    // view.
    m_sections = m_memo->lines().linesStartingWith(SectText);
    m_errors = m_memo->lines().linesStartingWith(ErrText);
}

void TShowTextDialog::deleteText(bool fromKey)
{
    if (m_memo->hasSelection()) {
        // No is the default answer, so confirming needs a deliberate Yes.
        if (Dialogs()->message(DialogLayer::Confirmation, FTitle, _("Delete selected text?"),
                               DialogLayer::YesNo, DialogLayer::ResultNo) != DialogLayer::ResultYes)
            return;
        m_memo->removeSelectedText();
        rescanMarkers();
        // The button saves as UTF-8; the Delete key saves in the file's own encoding.
        saveText(!fromKey);
        updatePosition();
        return;
    }
    // The Delete key only removes a selection and never deletes the file.
    if (fromKey)
        return;
    if (Dialogs()->message(DialogLayer::Confirmation, FTitle, withName("Delete file \"%s\"?", TextName),
                           DialogLayer::YesNo, DialogLayer::ResultNo) != DialogLayer::ResultYes)
        return;
    // A failed remove counts only while the file still exists. A file already gone is treated as
    // deleted.
    if (!QFile::remove(TextName) && QFileInfo::exists(TextName)) {
        Dialogs()->message(DialogLayer::Error, FTitle, withName("Could not delete \"%s\"!", TextName),
                           DialogLayer::Ok, DialogLayer::ResultOk);
        return;
    }
    m_memo->clear();
    m_sections.clear();
    m_errors.clear();
    close();
}

bool TShowTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // isVisibleTo checks visibility relative to the dialog, so the sbDelete choice governs the
        // key even while the dialog is not yet shown.
        const bool deleteAllowed =
            m_bar->findChild<QToolButton *>(QStringLiteral("bbDelete"))->isVisibleTo(this);
        // Only a plain Delete is taken over. Returning true keeps the view from also handling it;
        // any key with a modifier passes through.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && deleteAllowed) {
            deleteText(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TShowTextDialog::closeEvent(QCloseEvent *event)
{
    // Closes the search window together with the viewer.
    if (m_find)
        m_find->close();
    QDialog::closeEvent(event);
}

void TShowTextDialog::LoadViewSettings(const QString &AIniName)
{
    ViewSettings settings;
    // When loading fails, FIniName stays empty, and nothing is written back later.
    if (!settings.load(AIniName))
        return;
    FIniName = AIniName;
    if (settings.geometry.isValid()) {
        setGeometry(settings.geometry);
        // Stops Execute from moving the window to its requested position.
        PosFromIni = true;
    }
    // A missing name keeps the current family, and a size of 0 or less keeps the current size. The
    // size is clamped to the range FixedFontDialog accepts.
    if (!settings.fontName.isEmpty() || settings.fontSize > 0) {
        QFont font =
            FontStyle::font(settings.fontName.isEmpty() ? m_memo->font().family() : settings.fontName,
                            qBound(FixedFontDialog::kMinSize,
                                   settings.fontSize > 0 ? settings.fontSize : m_memo->font().pointSize(),
                                   FixedFontDialog::kMaxSize),
                            settings.fontStyle);
        setTextFont(font);
    }
}

bool TShowTextDialog::SaveViewSettings(QString *error)
{
    // Without a remembered settings file this counts as success and writes nothing.
    if (FIniName.isEmpty())
        return true;
    ViewSettings settings;
    settings.geometry = geometry();
    const QFont font = m_memo->font();
    settings.fontName = font.family();
    settings.fontSize = font.pointSize();
    // The style is stored as FontStyle bits next to the family and point size.
    settings.fontStyle = FontStyle::bitsOf(font);
    return settings.save(FIniName, error);
}
