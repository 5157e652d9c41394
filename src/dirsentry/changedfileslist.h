#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

namespace qv {
class ItemPickerDialog;
}

// The suite's list window used to show the files waiting for the next backup: a
// display only, so it offers just "Close".
class ChangedFilesList {
public:
    static qv::ItemPickerDialog *Create(QWidget *parent);
    // Puts the lines into the window (the first one selected) with a title and a description.
    static void Fill(qv::ItemPickerDialog *list, const QString &title, const QString &description,
                     const QStringList &lines);
    // The description: "4 files recognized as changed".
    static QString Description(const QString &fileCountText);
};
