/*
 * Draws a TextLines text in a scroll area row by row and keeps a caret and an anchor whose
 * character offsets form the selection. The vertical scroll bar counts lines, so its value is the
 * first visible line, while the horizontal one counts pixels. updateScrollBars must run whenever
 * the lines, the size or the font change. Positions move between three forms: Pos (line, column),
 * offsets in text() through offsetOf and posOf, and pixels through xOf and posAt. Key, mouse and
 * find handlers all end in moveCaret or setSelection, which emit cursorPositionChanged.
 */
#include "textlinesview.h"

#include "foundation/translate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using qv::TextLines;

namespace {

// Left padding in pixels before column 0. It is also added on both sides of the scrollable width
// and used as slack in ensureCaretVisible.
constexpr int kMargin = 4;
// Longer lines are laid out on the fixed-pitch grid, so a line of megabytes is neither
// measured nor drawn as a whole.
constexpr qsizetype kMeasuredLength = 2000;

// Word characters for whole-word find and double-click selection, so "foo_bar1" is one word and
// "a-b" is two.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Starts with an empty TextLines, so m_lines is never null; every method dereferences it without a
// check.
TextLinesView::TextLinesView(QWidget *parent)
    : QAbstractScrollArea(parent), m_lines(std::make_shared<TextLines>())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Vertical scroll units are whole lines, so one step moves one line.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

void TextLinesView::setLines(std::shared_ptr<TextLines> lines)
{
    // A null pointer becomes an empty text, which keeps m_lines non-null. The caret, the anchor
    // and the goal column go back to the start, and both scroll bars return to 0 before the ranges
    // are recomputed.
    m_lines = lines ? std::move(lines) : std::make_shared<TextLines>();
    m_caret = m_anchor = Pos();
    m_goalColumn = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    Q_EMIT cursorPositionChanged();
}

void TextLinesView::clear()
{
    setLines(nullptr);
}

int TextLinesView::rowHeight() const
{
    // At least 1, so the divisions by the row height in fullRows, posAt and paintEvent never
    // divide by zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int TextLinesView::fullRows() const
{
    // Rows that fit completely, but never fewer than 1: a 45 px viewport with 20 px rows gives 2,
    // and a 10 px one gives 1.
    return std::max(1, viewport()->height() / rowHeight());
}

int TextLinesView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void TextLinesView::updateScrollBars()
{
    const int rows = fullRows();
    // The range stops at lineCount - rows, so the last line can reach the bottom but not scroll
    // past it. For example, 100 lines and 20 rows give 0..80, and fewer lines than rows give 0..0.
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - rows));
    verticalScrollBar()->setPageStep(rows);
    // Fixed-pitch text: the widest line is the longest one.
    const QFontMetricsF fm(font());
    const qreal charWidth =
        std::max(fm.horizontalAdvance(QLatin1Char('M')), fm.horizontalAdvance(QLatin1Char('W')));
    // The longest line times the cell width, plus one cell and both margins. It is computed in 64
    // bits because longestLine times the width can exceed int.
    const qint64 width = qint64(std::ceil(m_lines->longestLine() * charWidth + charWidth)) + 2 * kMargin;
    const int view = viewport()->width();
    // Clamped so QScrollBar's int range holds. With 1000 columns at 8 px the width is 8008 + 8 =
    // 8016, so an 800 px viewport gets 0..7216.
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - view, 0, 1 << 30)));
    horizontalScrollBar()->setPageStep(view);
    horizontalScrollBar()->setSingleStep(int(std::ceil(charWidth)));
}

qreal TextLinesView::charWidth() const
{
    const QFontMetricsF fm(font());
    // The cell width used in updateScrollBars, here for placing grid lines.
    return std::max(fm.horizontalAdvance(QLatin1Char('M')), fm.horizontalAdvance(QLatin1Char('W')));
}

bool TextLinesView::onGrid(int line) const
{
    // A line of 2001 or more characters is placed by column times charWidth and is never measured.
    return m_lines->lineLength(line) > kMeasuredLength;
}

QString TextLinesView::shownText(int line, qsizetype from, qsizetype to) const
{
    QString text = m_lines->line(line).mid(from, to - from).toString();
    // Measuring (xOf, posAt) and drawing both go through this text, so each tab is one space wide
    // in both.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Returns the viewport x of a column's left edge: the margin minus the horizontal scroll, plus
// either column times the cell width on grid lines or the measured advance of the first `column`
// characters.
qreal TextLinesView::xOf(int line, qsizetype column) const
{
    const qreal left = kMargin - horizontalScrollBar()->value();
    if (onGrid(line))
        return left + column * charWidth();
    return left + QFontMetricsF(font()).horizontalAdvance(shownText(line, 0, column));
}

qsizetype TextLinesView::offsetOf(Pos pos) const
{
    // Columns past the line end are cut to the line length, so an out-of-range Pos still maps
    // inside its line.
    return m_lines->lineStart(pos.line) + std::min(pos.column, m_lines->lineLength(pos.line));
}

TextLinesView::Pos TextLinesView::posOf(qsizetype offset) const
{
    // Clamping first sends negative offsets to the start and too-large ones to the end. lineOf
    // then picks the line, and the column is the distance from its start.
    offset = std::clamp<qsizetype>(offset, 0, m_lines->text().size());
    const int line = m_lines->lineOf(offset);
    return {line, offset - m_lines->lineStart(line)};
}

qsizetype TextLinesView::selectionStart() const
{
    // The anchor lies after the caret when the selection was made backwards, hence min here and
    // max in selectionEnd.
    return std::min(offsetOf(m_anchor), offsetOf(m_caret));
}

qsizetype TextLinesView::selectionEnd() const
{
    return std::max(offsetOf(m_anchor), offsetOf(m_caret));
}

QString TextLinesView::selectedText() const
{
    const qsizetype start = selectionStart();
    // A plain slice of text() between the two offsets, so any line breaks inside come out as they
    // stand in the text.
    return m_lines->text().mid(start, selectionEnd() - start);
}

TextLinesView::Pos TextLinesView::posAt(const QPoint &point) const
{
    // Integer division truncates toward zero, so a point above the viewport subtracts one more
    // row. With 20 px rows, y = -5 gives -1, not 0, and dragging above the top reaches the line
    // before. The result is clamped to existing lines.
    const int line = std::clamp(firstVisibleLine() +
                                    (point.y() < 0 ? point.y() / rowHeight() - 1 : point.y() / rowHeight()),
                                0, lineCount() - 1);
    // x in text coordinates, measured from the left edge of column 0.
    const qreal x = point.x() + horizontalScrollBar()->value() - kMargin;
    if (onGrid(line))
        return {line, std::clamp<qsizetype>(qRound64(x / charWidth()), 0, m_lines->lineLength(line))};
    const QString text = shownText(line, 0, m_lines->lineLength(line));
    const QFontMetricsF fm(font());
    // The column whose left edge is nearest to the point.
    qreal left = 0;
    qsizetype column = 0;
    // Stops at the first character whose midpoint lies right of x, so a click on a character's
    // right half lands after it. With 8 px characters, x = 11 passes the first (11 ≥ 4) and stops
    // at the second (11 < 12), giving column 1. A point past the text gives the line length, and a
    // negative x gives 0.
    for (; column < text.size(); ++column) {
        const qreal w = fm.horizontalAdvance(text.at(column));
        if (x < left + w / 2)
            break;
        left += w;
    }
    return {line, column};
}

// Clamps pos into the text, then sets the caret, the anchor (unless keepAnchor) and the goal
// column (unless keepGoalColumn). It always repaints.
void TextLinesView::moveCaret(Pos pos, bool keepAnchor, bool keepGoalColumn)
{
    pos.line = std::clamp(pos.line, 0, lineCount() - 1);
    pos.column = std::clamp<qsizetype>(pos.column, 0, m_lines->lineLength(pos.line));
    // A move onto the caret's own position still counts as a change when it drops a selection.
    const bool changed = !(pos == m_caret) || (!keepAnchor && hasSelection());
    m_caret = pos;
    if (!keepAnchor)
        m_anchor = pos;
    if (!keepGoalColumn)
        m_goalColumn = pos.column;
    viewport()->update();
    if (changed)
        Q_EMIT cursorPositionChanged();
}

void TextLinesView::setCaret(Pos pos, bool keepAnchor)
{
    // The public path always resets the goal column to the new column.
    moveCaret(pos, keepAnchor);
}

void TextLinesView::setSelection(Pos anchor, Pos caret)
{
    // Only the caret is clamped by moveCaret, so the anchor is clamped here. It is stored first,
    // and moveCaret with keepAnchor leaves it as it is.
    anchor.line = std::clamp(anchor.line, 0, lineCount() - 1);
    anchor.column = std::clamp<qsizetype>(anchor.column, 0, m_lines->lineLength(anchor.line));
    m_anchor = anchor;
    moveCaret(caret, true);
    Q_EMIT cursorPositionChanged();
}

void TextLinesView::selectAll()
{
    // From offset 0 to the end of the last line.
    setSelection(Pos(), posOf(m_lines->text().size()));
}

void TextLinesView::copy() const
{
    // Without a selection the clipboard keeps its content.
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void TextLinesView::removeSelectedText()
{
    if (!hasSelection())
        return;
    const qsizetype start = selectionStart();
    // Caret and anchor both go to the former selection start. posOf derives it again after the
    // removal, and the scroll ranges are recomputed because lines may have gone.
    m_lines->remove(start, selectionEnd() - start);
    const Pos pos = posOf(start);
    m_anchor = m_caret = pos;
    m_goalColumn = pos.column;
    updateScrollBars();
    viewport()->update();
    Q_EMIT cursorPositionChanged();
}

void TextLinesView::moveToStart()
{
    moveCaret(Pos(), false);
}

void TextLinesView::moveToEnd()
{
    // posOf of the text size is the end of the last line.
    moveCaret(posOf(m_lines->text().size()), false);
}

void TextLinesView::ensureCaretVisible()
{
    const int rows = fullRows();
    const int first = firstVisibleLine();
    if (m_caret.line < first)
        verticalScrollBar()->setValue(m_caret.line);
    else if (m_caret.line >= first + rows)
        verticalScrollBar()->setValue(m_caret.line - rows + 1);
    // The caret's x in content pixels, with the scroll offset added back.
    const int x = int(xOf(m_caret.line, m_caret.column)) + horizontalScrollBar()->value();
    const int width = viewport()->width();
    QScrollBar *h = horizontalScrollBar();
    // Horizontally the view jumps a quarter width past the edge. With width 800, value 0 and the
    // caret at 1000, the value becomes 1000 + 4 - 800 + 200 = 404.
    if (x - kMargin < h->value())
        h->setValue(std::max(0, x - kMargin - width / 4));
    else if (x + kMargin > h->value() + width)
        h->setValue(x + kMargin - width + width / 4);
}

void TextLinesView::centerOnCaret()
{
    // setValue clamps to the range, so near either end of the text the caret line is not centred.
    verticalScrollBar()->setValue(m_caret.line - fullRows() / 2);
    ensureCaretVisible();
}

void TextLinesView::scrollToLine(int line)
{
    // ensureCaretVisible runs afterwards. The line stays on top only if the caret is still in view
    // from there; otherwise the view scrolls back to the caret.
    verticalScrollBar()->setValue(line);
    ensureCaretVisible();
}

bool TextLinesView::find(const QString &text, QTextDocument::FindFlags flags)
{
    // An empty search never matches.
    if (text.isEmpty())
        return false;
    const QStringView all(m_lines->text());
    const Qt::CaseSensitivity cs =
        flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool backward = flags & QTextDocument::FindBackward;
    const bool wholeWords = flags & QTextDocument::FindWholeWords;
    // A match is whole when the characters just before and after it are not word characters or lie
    // outside the text.
    auto isWhole = [&](qsizetype at) {
        const qsizetype end = at + text.size();
        return (at == 0 || !isWordChar(all.at(at - 1))) && (end >= all.size() || !isWordChar(all.at(end)));
    };
    qsizetype at = -1;
    if (backward) {
        // Starts one before the selection start, so the current match is skipped. A rejected match
        // resumes one before itself. A selection at offset 0 ends the search at once, and there is
        // no wrap-around.
        for (qsizetype from = selectionStart() - 1; from >= 0; from = at - 1) {
            at = all.lastIndexOf(QStringView(text), from, cs);
            if (at < 0 || !wholeWords || isWhole(at))
                break;
        }
    } else {
        // Starts at the selection end, so repeated finds step past the current match. A rejected
        // match resumes one character later, so overlapping matches are tried. When from equals
        // the size, indexOf returns -1.
        for (qsizetype from = selectionEnd(); from <= all.size(); from = at + 1) {
            at = all.indexOf(QStringView(text), from, cs);
            if (at < 0 || !wholeWords || isWhole(at))
                break;
        }
    }
    if (at < 0)
        return false;
    // The anchor goes at the match start and the caret after its end, so the next forward find
    // starts past it.
    setSelection(posOf(at), posOf(at + text.size()));
    ensureCaretVisible();
    return true;
}

void TextLinesView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette pal = palette();
    const int h = rowHeight();
    const int ascent = fontMetrics().ascent();
    const int width = viewport()->width();
    const int first = firstVisibleLine();
    // One more row than fits fully, so a partly visible bottom line is drawn too.
    const int rows = viewport()->height() / h + 1;
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    const QColor lineColor = pal.color(QPalette::Highlight).lighter(185);
    const qreal spaceWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    p.setFont(font());
    for (int row = 0; row < rows; ++row) {
        const int line = first + row;
        if (line >= lineCount())
            break;
        const int y = row * h;
        const QRect rowRect(0, y, width, h);
        // The current-line band appears only without a selection.
        if (line == m_caret.line && !hasSelection())
            p.fillRect(rowRect, lineColor);
        // Only the part in sight of a very long line is drawn.
        const qsizetype length = m_lines->lineLength(line);
        qsizetype shownFrom = 0;
        qsizetype shownTo = length;
        // On grid lines, painting starts one column left of the view's edge and reaches three past
        // its width. With scroll 800, 8 px cells and width 400, that is (796 / 8 → 99) - 1 = 98 to
        // 98 + 50 + 3 = 151.
        if (onGrid(line)) {
            const qreal cw = charWidth();
            shownFrom = std::clamp<qsizetype>(qsizetype((horizontalScrollBar()->value() - kMargin) / cw) - 1,
                                              0, length);
            shownTo = std::min(length, shownFrom + qsizetype(width / cw) + 3);
        }
        const QString text = shownText(line, shownFrom, shownTo);
        const qreal x0 = xOf(line, shownFrom);
        const qsizetype start = m_lines->lineStart(line);
        const qsizetype end = start + length;
        QRectF selected;
        // A selection that starts exactly at the line end still enters here. It then shows only
        // the one-space mark for the selected line break.
        if (selStart < selEnd && selStart <= end && selEnd > start) {
            const qsizetype from = std::max(selStart, start) - start;
            const qsizetype to = std::min(selEnd, end) - start;
            const qreal left = xOf(line, from);
            qreal right = xOf(line, to);
            if (selEnd > end)
                right += spaceWidth; // the line end is selected too
            selected = QRectF(left, y, right - left, h);
            p.fillRect(selected, pal.color(QPalette::Highlight));
        }
        p.setPen(pal.color(QPalette::Text));
        // The text is drawn twice with complementary clips: text colour outside the selected
        // rectangle and highlighted-text colour inside it. A glyph cut by the selection edge
        // therefore changes colour partway.
        if (selected.isValid()) {
            p.save();
            QRegion outside(rowRect);
            outside -= selected.toAlignedRect();
            p.setClipRegion(outside);
            p.drawText(QPointF(x0, y + ascent), text);
            p.setClipRect(selected);
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(QPointF(x0, y + ascent), text);
            p.restore();
        } else {
            p.drawText(QPointF(x0, y + ascent), text);
        }
        // A 1 px caret, drawn only while focused; the focus handlers repaint for this.
        if (line == m_caret.line && hasFocus()) {
            const qreal x = xOf(line, m_caret.column);
            p.fillRect(QRectF(x, y, 1, h), pal.color(QPalette::Text));
        }
    }
}

void TextLinesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Rows and width set both scroll ranges.
    updateScrollBars();
}

void TextLinesView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the row height and the cell width.
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        viewport()->update();
    }
}

void TextLinesView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextLinesView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool TextLinesView::event(QEvent *event)
{
    // Copy and select-all belong to the view even where the window has the same shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes the key arrive in keyPressEvent instead of firing the
        // window's shortcut.
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextLinesView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    Pos pos = m_caret;
    bool keepGoal = false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Up and Down move one line, and the page keys a full page. The column comes from
        // m_goalColumn, so passing through a short line and back returns to the earlier column;
        // moveCaret clamps it on each line.
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : fullRows();
        const int sign = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ? -1 : 1;
        if (ctrl && step == 1) {
            // Ctrl+Up/Down scrolls without moving the caret.
            verticalScrollBar()->setValue(firstVisibleLine() + sign);
            return;
        }
        pos.line = std::clamp(pos.line + sign * step, 0, lineCount() - 1);
        pos.column = m_goalColumn;
        keepGoal = true;
        // The page keys also scroll by a page, so the caret keeps about the same row on screen.
        if (step > 1)
            verticalScrollBar()->setValue(firstVisibleLine() + sign * step);
        break;
    }
    case Qt::Key_Left:
        // Without Shift, a selection collapses to its start. Otherwise the caret moves one column,
        // wrapping to the previous line's end.
        if (!shift && hasSelection()) {
            pos = posOf(selectionStart());
        } else if (pos.column > 0) {
            --pos.column;
        } else if (pos.line > 0) {
            --pos.line;
            pos.column = m_lines->lineLength(pos.line);
        }
        break;
    case Qt::Key_Right:
        // Mirrors Left: a selection collapses to its end, and the caret wraps to the next line's
        // start.
        if (!shift && hasSelection()) {
            pos = posOf(selectionEnd());
        } else if (pos.column < m_lines->lineLength(pos.line)) {
            ++pos.column;
        } else if (pos.line + 1 < lineCount()) {
            ++pos.line;
            pos.column = 0;
        }
        break;
    case Qt::Key_Home:
        pos = ctrl ? Pos() : Pos{pos.line, 0};
        break;
    case Qt::Key_End:
        pos = ctrl ? posOf(m_lines->text().size()) : Pos{pos.line, m_lines->lineLength(pos.line)};
        break;
    default:
        // A read-only view: other keys go on to the window (Escape, Delete, shortcuts).
        event->ignore();
        return;
    }
    // With Shift the anchor stays, so the selection grows; without it the selection collapses.
    moveCaret(pos, shift, keepGoal);
    ensureCaretVisible();
}

void TextLinesView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Shift-click extends the selection from the anchor.
    moveCaret(posAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TextLinesView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Each move with the left button held extends the selection and scrolls when the pointer is
    // outside the view.
    moveCaret(posAt(point), true);
    ensureCaretVisible();
}

void TextLinesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Pos at = posAt(event->position().toPoint());
    const QStringView line = m_lines->line(at.line);
    qsizetype from = at.column;
    qsizetype to = at.column;
    // Grows outward while characters are word characters. In "ab foo_1 x", a click at column 5
    // selects columns 3..8, "foo_1". A click on a non-word character gives no selection there.
    while (from > 0 && isWordChar(line.at(from - 1)))
        --from;
    while (to < line.size() && isWordChar(line.at(to)))
        ++to;
    setSelection({at.line, from}, {at.line, to});
}

void TextLinesView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(_("&Copy"), this, &TextLinesView::copy);
    // Copy is offered but disabled while nothing is selected.
    copyAction->setEnabled(hasSelection());
    menu.addAction(_("Select &All"), this, &TextLinesView::selectAll);
    menu.exec(event->globalPos());
}
