#pragma once

#include "foundation/viewer/textlines.h"

#include <QAbstractScrollArea>
#include <QTextDocument>

#include <memory>

// A read-only view of a text of any number of lines: it draws only the lines in sight, so a
// log of hundreds of thousands of lines is shown as soon as it is read. The caret, the
// selection, the keys and the mouse work as in a read-only text field; the caret's line is
// marked across the whole width.
class TextLinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Pos {
        int line = 0;
        qsizetype column = 0;
        friend bool operator==(const Pos &, const Pos &) = default;
    };

    explicit TextLinesView(QWidget *parent = nullptr);

    void setLines(std::shared_ptr<qv::TextLines> lines); // caret at the start
    const qv::TextLines &lines() const { return *m_lines; }
    int lineCount() const { return m_lines->lineCount(); }
    QString toPlainText() const { return m_lines->text(); }
    void clear();

    Pos caret() const { return m_caret; }
    int caretLine() const { return m_caret.line; }
    // Moves the caret (kept inside the text); with `keepAnchor` the selection runs from the anchor.
    void setCaret(Pos pos, bool keepAnchor = false);
    void setSelection(Pos anchor, Pos caret);
    bool hasSelection() const { return !(m_anchor == m_caret); }
    // Character offsets of the selection in text().
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    QString selectedText() const; // lines separated by "\n"
    void removeSelectedText();
    void selectAll();
    void copy() const;

    void moveToStart();
    void moveToEnd();
    void ensureCaretVisible();
    void centerOnCaret();
    void scrollToLine(int line); // as the top line, as far as the text reaches
    int firstVisibleLine() const;

    // Selects the next match from the caret (or the selection) on; false when there is none.
    bool find(const QString &text, QTextDocument::FindFlags flags = {});

    Pos posOf(qsizetype offset) const;
    qsizetype offsetOf(Pos pos) const;

Q_SIGNALS:
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    Pos posAt(const QPoint &point) const;
    qreal xOf(int line, qsizetype column) const;
    QString shownText(int line, qsizetype from, qsizetype to) const;
    qreal charWidth() const;
    bool onGrid(int line) const;
    int rowHeight() const;
    int fullRows() const;
    void updateScrollBars();
    void moveCaret(Pos pos, bool keepAnchor, bool keepGoalColumn = false);

    std::shared_ptr<qv::TextLines> m_lines;
    Pos m_caret;
    Pos m_anchor;
    qsizetype m_goalColumn = 0;
};
