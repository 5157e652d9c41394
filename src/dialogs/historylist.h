#pragma once

#include <QString>
#include <QStringList>

class TMemIniFile;

namespace qv {

// A list of recently used texts, newest first: no empty entries, no two entries that
// differ only in letter case, at most maxCount() entries. Kept in a settings-file
// section as <prefix>0, <prefix>1, ... (or zero-padded numbers); saving replaces only
// those keys, so other keys of the section survive.
class HistoryList {
public:
    static constexpr int DefaultMaxCount = 15;

    explicit HistoryList(int maxCount = DefaultMaxCount, const QString &keyPrefix = QStringLiteral("History"),
                         int digits = 0);

    QStringList items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString first() const { return m_items.value(0); }

    // Takes the texts in the given order, dropping empty ones, later case-insensitive
    // duplicates and whatever exceeds the maximum count.
    void setItems(const QStringList &items);
    // Puts the text on top; an entry equal to it but for letter case gives way to it.
    // Empty texts (or only blanks) are ignored. Returns whether the text was taken.
    bool add(const QString &text);
    void remove(const QString &text);
    void clear() { m_items.clear(); }
    int indexOf(const QString &text) const;

    int maxCount() const { return m_maxCount; }
    void setMaxCount(int maxCount);
    QString keyPrefix() const { return m_prefix; }
    QString key(int index) const;

    // Reads the numbered keys of `section` in the order of their numbers; gaps and
    // empty values are skipped.
    void load(const TMemIniFile &ini, const QString &section);
    void save(TMemIniFile &ini, const QString &section) const;
    // The same on a settings file: a missing file gives an empty list; saving raises
    // EWriteFileStreamError when the file cannot be written.
    void loadFromFile(const QString &fileName, const QString &section);
    void saveToFile(const QString &fileName, const QString &section) const;

private:
    // The number of a key <prefix><digits>, or -1 for any other key.
    int keyNumber(const QString &key) const;

    QStringList m_items;
    int m_maxCount;
    QString m_prefix;
    int m_digits;
};

} // namespace qv
