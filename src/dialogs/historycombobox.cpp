/*
 * Wraps a HistoryList in an editable combo box. Each method that changes the list calls refill,
 * which rebuilds the drop-down from the list while keeping the user's edit text and cursor; the
 * save methods only read the list. The combo box's own insertion is switched off, so the list
 * alone decides which items appear and in what order.
 */
#include "historycombobox.h"

#include <QLineEdit>

namespace qv {

HistoryComboBox::HistoryComboBox(QWidget *parent) : HistoryComboBox(HistoryList(), parent) {}

HistoryComboBox::HistoryComboBox(const HistoryList &history, QWidget *parent)
    : QComboBox(parent), m_history(history)
{
    setEditable(true);
    // The history decides order and duplicates, not the combo box.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(false);
    // Completion would replace typed text by a history entry in another letter case.
    setCompleter(nullptr);
    // Run by both constructors, so the drop-down starts in step with the list.
    refill();
}

void HistoryComboBox::setHistory(const HistoryList &history)
{
    m_history = history;
    refill();
}

void HistoryComboBox::setItems(const QStringList &items)
{
    m_history.setItems(items);
    refill();
}

void HistoryComboBox::setMaxHistory(int maxCount)
{
    m_history.setMaxCount(maxCount);
    refill();
}

void HistoryComboBox::addCurrentText()
{
    addText(currentText());
}

void HistoryComboBox::addText(const QString &text)
{
    // add returns false for blank text, leaving the items unchanged, so no refill is needed.
    if (m_history.add(text))
        refill();
}

void HistoryComboBox::load(const TMemIniFile &ini, const QString &section)
{
    m_history.load(ini, section);
    refill();
}

void HistoryComboBox::save(TMemIniFile &ini, const QString &section) const
{
    m_history.save(ini, section);
}

void HistoryComboBox::loadFromFile(const QString &fileName, const QString &section)
{
    m_history.loadFromFile(fileName, section);
    refill();
}

void HistoryComboBox::saveToFile(const QString &fileName, const QString &section) const
{
    m_history.saveToFile(fileName, section);
}

void HistoryComboBox::refill()
{
    const QString text = currentText();
    // Text and cursor are taken before clear(), which would otherwise wipe the edit text.
    const int cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
    {
        // Signals are blocked so listeners do not see the passing clear and index changes as user
        // edits.
        const QSignalBlocker block(this);
        clear();
        addItems(m_history.items());
        // Index -1 selects no item, so the edit text is not replaced by the first history entry.
        setCurrentIndex(-1);
    }
    setEditText(text);
    if (lineEdit())
        lineEdit()->setCursorPosition(cursor);
}

} // namespace qv
