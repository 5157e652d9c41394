#pragma once

#include "foundation/viewer/codepagedecoder.h"
#include "foundation/viewer/tprintersettings.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class QPagedPaintDevice;
class QThread;
class TextLinesView;
class QToolButton;

namespace qv {
class FindDialog;
}

enum TShowDlgType { stShow, stModal };

// Shows a text file, typically a log, read-only, with navigation between section and
// error lines, search, printing, deleting, font and code-page choice. The file is read,
// split into lines and searched for its marked lines in a worker thread, and the view
// draws only the lines in sight, so even large logs show at once. F1 opens the viewer's
// help page. Controls:
// bbOpen, bbUpdate, bbFont, bbCodePage, bbPrint, bbDelete, bbSearch, bbPrevSection,
// bbNextSection, bbPrevError, bbNextError, bbClose, mmText, lbPosition, lbMessage.
class TShowTextDialog : public QDialog {
    Q_OBJECT
public:
    // The Buttons bit set of Execute.
    enum : int {
        sbOpen = 0x01, // open and update
        sbDelete = 0x02,
        sbPrint = 0x04,
        sbSearch = 0x08,
        sbSections = 0x10,
        sbErrors = 0x20,
        sbFont = 0x40,
        sbCodePage = 0x80,
        sbAll = 0xFF
    };

    explicit TShowTextDialog(QWidget *parent = nullptr);
    ~TShowTextDialog() override;

    // Shows `TextDatei` (modeless for stShow, modal for stModal). `Line` > 0 puts the caret
    // on that line (counted from 1), else at the end. A second request while the window
    // is visible reloads the file and brings the window to the front. False when the
    // file does not exist (after saying so).
    bool Execute(const QString &Title, const QString &TextDatei, const QString &PrevCap1,
                 const QString &NextCap1, const QString &SrchText1, const QString &PrevCap2,
                 const QString &NextCap2, const QString &SrchText2, const QString &Filter, const QPoint &APos,
                 int Line, TShowDlgType DlgType, int Buttons, int CodePage = 0);
    bool Execute(const QString &Title, const QString &TextDatei, const QString &PrevCap1,
                 const QString &NextCap1, const QString &SrchText1, const QString &PrevCap2,
                 const QString &NextCap2, const QString &SrchText2, const QString &Filter, const QPoint &APos,
                 int Line, TShowDlgType DlgType, int Buttons, const qv::TPrinterSettings &PrtSettings,
                 int CodePage = 0);

    // Reads window place and font from section "View" of an existing settings file, and
    // remembers the file so they are written back when the viewer goes away.
    void LoadViewSettings(const QString &AIniName);
    // Writes section "View" back (only into an existing file); false with `error` on failure.
    bool SaveViewSettings(QString *error = nullptr);
    void ReloadText();

    // State, for the programs and tests.
    QString textName() const { return TextName; }
    int codePage() const { return FCodePage; }
    bool isLoading() const { return m_loading; }
    int currentLine() const; // 1-based
    int lineCount() const;
    QString positionText() const;
    QString messageText() const;
    QFont textFont() const;
    void setTextFont(const QFont &font);
    qv::TPrinterSettings printerSettings() const { return PrinterSettings; }

    // Actions behind the buttons, callable directly.
    void goSection(bool forward);
    void goError(bool forward);
    bool findText(const QString &text, int flags = 0);
    void chooseCodePage(int codePage);
    // Prints all lines or the selected lines onto a printer or PDF writer; pages printed.
    int printTo(QPagedPaintDevice *device, bool selectionOnly);
    // Deletes the selection (saved in UTF-8 from the button, in the file's own encoding
    // from the Delete key) or, without one, the file after asking.
    void deleteText(bool fromKey);

    static QString qtFilter(const QString &filter);

Q_SIGNALS:
    // The file was read and shown (or its error line).
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Loaded;
    void buildWindow();
    QToolButton *addButton(const QString &name, const QString &text, const QIcon &icon, bool textBeside);
    void layoutButtons(int buttons);
    void startLoading();
    void finishLoading(int generation, const std::shared_ptr<Loaded> &data);
    void navigate(const QList<int> &lines, bool forward, const QString &noMore);
    void moveToLine(int line, bool toTop);
    void updatePosition();
    void setMessage(const QString &text);
    void rescanMarkers();
    void openFile();
    void selectFont();
    void printText();
    void showFind();
    void updateCaption();
    bool saveText(bool asUtf8);

    // Fields named as the programs know them.
    int LPos = 0;
    QString FIniName;
    QString FTitle;
    QString FFilter;
    QString SectText;
    QString ErrText;
    bool PosFromIni = false;
    TShowDlgType FDlgType = stShow;
    int FCodePage = 0;
    bool m_codePageChosen = false;
    QString TextName;
    qv::TPrinterSettings PrinterSettings;

    qv::CodePageDecoder::Bom m_bom = qv::CodePageDecoder::bomNone;
    int m_fileCodePage = 0;
    bool m_crlf = false;
    QList<int> m_sections;
    QList<int> m_errors;
    bool m_loading = false;
    int m_generation = 0;
    QList<QThread *> m_workers;

    TextLinesView *m_memo = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_bar = nullptr;
    QMenu *m_codePageMenu = nullptr;
    QPointer<qv::FindDialog> m_find;
};
