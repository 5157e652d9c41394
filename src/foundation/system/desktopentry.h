#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

// The [Desktop Entry] group of a freedesktop .desktop file: keys in order, values
// unescaped, and the quoting rules of its Exec key.
class DesktopEntry {
public:
    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value);

    // Reads the group; other groups and localized keys are ignored. errno on failure.
    int load(const QString &file);
    // Writes the file atomically. errno on failure.
    int save(const QString &file) const;
    QByteArray toText() const;

    // Exec value from words (quoted where the desktop entry format reserves characters, % doubled).
    static QString execLine(const QStringList &words);
    // Words of an Exec value; field codes are dropped, %% becomes %.
    static QStringList execWords(const QString &exec);
    // Escapes of string values: \s \n \t \r \\.
    static QString escapeValue(const QString &value);
    static QString unescapeValue(const QString &value);

private:
    QList<QPair<QString, QString>> m_entries;
};

} // namespace qv
