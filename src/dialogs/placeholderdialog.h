#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// The placeholder picker ("Insert placeholder"): one page of placeholders with their
// descriptions; the alternating entries take their count from a number field (2 to 99).
// Controls: lbTitle, tvPlaceholders, lbCount, nfCount, edResult, btnOk, btnCancel.
class TPlaceHolderDialog : public QDialog {
    Q_OBJECT
public:
    enum TPlaceHolderPage {
        ppDateTime,      // date and time
        ppPath,          // file path
        ppMail,          // mail subject
        ppSystem,        // system folders
        ppExternalAfter, // external programs after a backup
        ppExternalBefore,
        ppTime,
        ppBackupLog,
        ppOtherLogs,
        ppDevice // portable devices
    };

    explicit TPlaceHolderDialog(QWidget *parent = nullptr);

    // Shows the page and returns the chosen placeholder, or an empty text when cancelled.
    // `actionName` names the action on the mail page ("Placeholder for" + name).
    QString Execute(TPlaceHolderPage page, const QString &actionName = {});

    // Prepares the page without showing it (Execute does this first).
    void setUp(TPlaceHolderPage page, const QString &actionName = {});
    // The placeholder the current entry and count give.
    QString result() const;

private:
    void updateResult();

    QLabel *m_title;
    QTreeWidget *m_tree;
    QLabel *m_countLabel;
    QSpinBox *m_count;
    QLineEdit *m_result;
};
