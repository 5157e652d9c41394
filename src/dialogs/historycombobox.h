#pragma once

#include "historylist.h"

#include <QComboBox>

class TMemIniFile;

namespace qv {

// An editable combo box whose drop-down list is a history of recently used texts
// (see HistoryList): newest first, no duplicates ignoring case, a maximum count.
// The edit text is never changed by the history operations.
class HistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit HistoryComboBox(QWidget *parent = nullptr);
    explicit HistoryComboBox(const HistoryList &history, QWidget *parent = nullptr);

    const HistoryList &history() const { return m_history; }
    void setHistory(const HistoryList &history);
    QStringList items() const { return m_history.items(); }
    void setItems(const QStringList &items);
    void setMaxHistory(int maxCount);

    // Puts the edit text (or `text`) on top of the history.
    void addCurrentText();
    void addText(const QString &text);

    void load(const TMemIniFile &ini, const QString &section);
    void save(TMemIniFile &ini, const QString &section) const;
    // Missing file: empty history. Saving raises EWriteFileStreamError.
    void loadFromFile(const QString &fileName, const QString &section);
    void saveToFile(const QString &fileName, const QString &section) const;

private:
    void refill();

    HistoryList m_history;
};

} // namespace qv
