#pragma once

#include "copyengine/textfilter.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class TMemIniFile;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Edits one text filter: mode, filter text (with a list of recent texts), wildcards or
// regular expression, OR/AND combination; a sample name shows the verdict as the user
// types. OK is refused while the text does not compile, so only valid filters come back.
class TFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFilterDialog(QWidget *parent = nullptr);

    void SetGroupCaption(const QString &caption);
    void SetShowRegular(bool show);    // the "Use regular expressions" switch
    void SetShowEditButton(bool show); // the "Edit expressions" button

    // Recent filter texts, newest first; OK puts the accepted text on top.
    void SetHistory(const QStringList &history);
    QStringList History() const;
    // The list as kept in a settings file: History0, History1, ... in `section`. Saving
    // replaces only those keys, since the section may hold the filter itself as well.
    void LoadHistory(const TMemIniFile &ini, const QString &section);
    void SaveHistory(TMemIniFile &ini, const QString &section) const;
    // Execute then loads the list from this file before showing and saves it on closing.
    void SetHistoryFile(const QString &fileName, const QString &section);

    // Loads the controls from a filter (its file-filter and case options are kept).
    void SetFilter(const TTextFilter &filter);
    // The filter as accepted by OK.
    const TTextFilter &Filter() const { return m_filter; }

    // Shows the dialog for `filter`; on OK the filter takes over the result.
    bool Execute(TTextFilter &filter);

    void accept() override;

    static constexpr int MaxHistory = 15;

private:
    TFilterMode checkedMode() const;
    // A filter built from the controls; throws EFilterError when the text does not compile.
    TTextFilter filterFromControls() const;
    void regularToggled(bool regular);
    void operationClicked();
    void textEdited(const QString &text);
    void editExpressions();
    void updateControls();
    void updateTest();

    void saveHistoryFile();

    TTextFilter m_filter;
    QString m_historyFile;
    QString m_historySection;
    QGroupBox *m_group = nullptr;
    QButtonGroup *m_modes = nullptr;
    QRadioButton *m_rbAll = nullptr;
    QRadioButton *m_rbMatching = nullptr;
    QRadioButton *m_rbNotMatching = nullptr;
    QComboBox *m_cbFilter = nullptr;
    QCheckBox *m_cbRegular = nullptr;
    QGroupBox *m_gbOperation = nullptr;
    QRadioButton *m_rbOr = nullptr;
    QRadioButton *m_rbAnd = nullptr;
    QPushButton *m_bbEdit = nullptr;
    QLineEdit *m_edTest = nullptr;
    QLabel *m_lbTestResult = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
