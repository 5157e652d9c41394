/*
 * Dialog for editing a TTextFilter: a mode (all, matching, not matching), an editable text box
 * with history, an optional regular-expression switch, an OR/AND choice, an expression editor and
 * a live test of a name. filterFromControls() turns the controls into a filter and may throw
 * EFilterError. updateTest() shows that error, and accept() reports it and keeps the dialog open.
 * A leading "+" in the text stands for the AND operation: textEdited() sets the radio buttons from
 * it, and operationClicked() adds or strips it. Execute() loads history from the ini file when one
 * is set, runs the dialog modally, saves the history either way, and copies the filter back only
 * when it is accepted.
 */
#include "filterdialog.h"

#include "foundation/dialoglayer.h"
#include "foundation/filestreamerror.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "helpkeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Prefix of the filter text that selects the AND operation.
const QString kPlus = QStringLiteral("+");
// Key prefix of the history entries: History0, History1 and so on.
const QString kHistory = QStringLiteral("History");

bool isMaskAll(const QString &text)
{
    // Both "*" and "*.*" count as the match-everything mask.
    return text == QLatin1String("*") || text == QLatin1String("*.*");
}

// Fills the "%s" places of a catalogue text in order.
QString fillPlaces(QString text, std::initializer_list<QString> values)
{
    // The search resumes after each inserted value, so a "%s" inside a value is never replaced.
    // Values beyond the places are ignored. For example, "%s or %s" with {"*", "[ab]*"} gives "*
    // or [ab]*".
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

} // namespace

TFilterDialog::TFilterDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFilterDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#filter"));
    setWindowTitle(_("Text filter dialog"));

    m_group = new QGroupBox(_("Filter"), this);
    m_group->setObjectName(QStringLiteral("gbFilter"));
    m_rbAll = new QRadioButton(_("All"), m_group);
    m_rbAll->setObjectName(QStringLiteral("rbAll"));
    m_rbMatching = new QRadioButton(_("All matching"), m_group);
    m_rbMatching->setObjectName(QStringLiteral("rbMatching"));
    m_rbNotMatching = new QRadioButton(_("All not matching"), m_group);
    m_rbNotMatching->setObjectName(QStringLiteral("rbNotMatching"));
    m_modes = new QButtonGroup(this);
    // Button ids are the filter modes; checkedMode() and SetFilter() rely on this.
    m_modes->addButton(m_rbAll, fmOff);
    m_modes->addButton(m_rbMatching, fmInclude);
    m_modes->addButton(m_rbNotMatching, fmExclude);

    m_cbFilter = new QComboBox(m_group);
    m_cbFilter->setObjectName(QStringLiteral("cbFilter"));
    m_cbFilter->setEditable(true);
    // Typed text never enters the list by itself; accept() adds it through SetHistory().
    m_cbFilter->setInsertPolicy(QComboBox::NoInsert);
    m_cbFilter->setMaxCount(MaxHistory);
    m_cbFilter->setMinimumContentsLength(30);

    m_cbRegular = new QCheckBox(_("Use regular expressions"), m_group);
    m_cbRegular->setObjectName(QStringLiteral("cbRegular"));
    // Hidden until SetShowRegular(true).
    m_cbRegular->setVisible(false);

    m_gbOperation = new QGroupBox(_("Evaluate multiple expressions by"), m_group);
    m_gbOperation->setObjectName(QStringLiteral("gbOperation"));
    m_rbOr = new QRadioButton(_("OR operation"), m_gbOperation);
    m_rbOr->setObjectName(QStringLiteral("rbOr"));
    m_rbAnd = new QRadioButton(_("AND operation"), m_gbOperation);
    m_rbAnd->setObjectName(QStringLiteral("rbAnd"));
    m_rbOr->setChecked(true);
    auto *operationLayout = new QHBoxLayout(m_gbOperation);
    operationLayout->addWidget(m_rbOr);
    operationLayout->addWidget(m_rbAnd);
    operationLayout->addStretch();

    m_bbEdit = new QPushButton(_("Edit expressions"), m_group);
    m_bbEdit->setObjectName(QStringLiteral("bbEdit"));
    // Hidden until SetShowEditButton(true).
    m_bbEdit->setVisible(false);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(m_cbFilter, 1);
    textRow->addWidget(m_bbEdit);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_rbAll);
    groupLayout->addWidget(m_rbMatching);
    groupLayout->addWidget(m_rbNotMatching);
    groupLayout->addLayout(textRow);
    groupLayout->addWidget(m_cbRegular);
    groupLayout->addWidget(m_gbOperation);

    auto *testLabel = new QLabel(_("Test name:"), this);
    m_edTest = new QLineEdit(this);
    m_edTest->setObjectName(QStringLiteral("edTest"));
    testLabel->setBuddy(m_edTest);
    m_lbTestResult = new QLabel(this);
    m_lbTestResult->setObjectName(QStringLiteral("lbTestResult"));
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(testLabel);
    testRow->addWidget(m_edTest, 1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(testRow);
    // On a line of its own, so that a long error text does not squeeze the name field.
    layout->addWidget(m_lbTestResult);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &TFilterDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TFilterDialog::reject);
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { updateControls(); });
    connect(m_cbRegular, &QCheckBox::toggled, this, &TFilterDialog::regularToggled);
    connect(m_rbOr, &QRadioButton::clicked, this, &TFilterDialog::operationClicked);
    connect(m_rbAnd, &QRadioButton::clicked, this, &TFilterDialog::operationClicked);
    connect(m_cbFilter, &QComboBox::editTextChanged, this, &TFilterDialog::textEdited);
    connect(m_bbEdit, &QPushButton::clicked, this, &TFilterDialog::editExpressions);
    connect(m_edTest, &QLineEdit::textChanged, this, [this] { updateTest(); });

    // Brings the controls into line with the default filter.
    SetFilter(m_filter);
}

void TFilterDialog::SetGroupCaption(const QString &caption)
{
    m_group->setTitle(caption);
}

void TFilterDialog::SetShowRegular(bool show)
{
    m_cbRegular->setVisible(show);
}

void TFilterDialog::SetShowEditButton(bool show)
{
    m_bbEdit->setVisible(show);
}

void TFilterDialog::SetHistory(const QStringList &history)
{
    // clear() would wipe the edit text, so it is kept and put back. Signals are blocked so
    // textEdited() does not run during the rebuild.
    const QString text = m_cbFilter->currentText();
    const QSignalBlocker block(m_cbFilter);
    m_cbFilter->clear();
    for (const QString &item : history) {
        // Empty entries, exact (case-sensitive) duplicates and entries past MaxHistory are
        // skipped. For example, {"a", "", "a", "B"} gives "a", "B".
        if (!item.isEmpty() &&
            m_cbFilter->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0 &&
            m_cbFilter->count() < MaxHistory)
            m_cbFilter->addItem(item);
    }
    m_cbFilter->setEditText(text);
}

QStringList TFilterDialog::History() const
{
    QStringList history;
    for (int i = 0; i < m_cbFilter->count(); ++i)
        history.append(m_cbFilter->itemText(i));
    return history;
}

void TFilterDialog::LoadHistory(const TMemIniFile &ini, const QString &section)
{
    QStringList history;
    for (int i = 0; i < MaxHistory; ++i) {
        const QString key = kHistory + QString::number(i);
        // Keys are read in order from History0 and stop at the first one missing, so any entries
        // after a gap are not loaded.
        if (!ini.ValueExists(section, key))
            break;
        history.append(ini.ReadString(section, key, QString()));
    }
    SetHistory(history);
}

void TFilterDialog::SaveHistory(TMemIniFile &ini, const QString &section) const
{
    static const QRegularExpression historyKey(QStringLiteral("^History\\d+$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // All existing History keys are removed first, so entries left from a longer earlier list do
    // not remain.
    for (const QString &key : ini.ReadSection(section)) {
        if (historyKey.match(key).hasMatch())
            ini.DeleteKey(section, key);
    }
    const QStringList history = History();
    for (int i = 0; i < history.size(); ++i)
        ini.WriteString(section, kHistory + QString::number(i), history.at(i));
}

void TFilterDialog::SetHistoryFile(const QString &fileName, const QString &section)
{
    m_historyFile = fileName;
    m_historySection = section;
}

void TFilterDialog::saveHistoryFile()
{
    try {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_historyFile, false);
        SaveHistory(ini, m_historySection);
        ini.Save();
    } catch (const EFileStreamError &e) {
        qv::Dialogs()->message(qv::DialogLayer::Error, windowTitle(), e.Message(), qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
    }
}

void TFilterDialog::SetFilter(const TTextFilter &filter)
{
    m_filter = filter;
    m_modes->button(filter.Mode())->setChecked(true);
    {
        // Blocked so regularToggled() does not rewrite the text (for example "*" to ".") while a
        // filter is loaded.
        const QSignalBlocker block(m_cbRegular);
        m_cbRegular->setChecked(filter.Regular());
    }
    m_cbFilter->setEditText(filter.Filter());
    // Called directly so the radio buttons and the test line follow the loaded text even when no
    // change signal comes.
    textEdited(filter.Filter());
}

bool TFilterDialog::Execute(TTextFilter &filter)
{
    if (!m_historyFile.isEmpty())
        LoadHistory(TUnicodeIniFile::CreateForRead(m_historyFile), m_historySection);
    SetFilter(filter);
    const bool accepted = exec() == QDialog::Accepted;
    // History is saved on cancel as well. Only accept() changes the history list.
    if (!m_historyFile.isEmpty())
        saveHistoryFile();
    if (accepted)
        filter.Assign(m_filter);
    return accepted;
}

TFilterMode TFilterDialog::checkedMode() const
{
    return TTextFilter::ModeFromInt(m_modes->checkedId());
}

TTextFilter TFilterDialog::filterFromControls() const
{
    // Starts from the current filter so that settings without a control, such as the separator,
    // are kept. The setters may throw EFilterError, which both callers catch. An empty text is
    // never treated as a regular expression.
    TTextFilter filter = m_filter;
    const QString text = m_cbFilter->currentText();
    filter.SetMode(checkedMode());
    filter.SetRegular(!text.isEmpty() && m_cbRegular->isChecked());
    filter.SetFilter(text);
    return filter;
}

void TFilterDialog::accept()
{
    TTextFilter filter = m_filter;
    try {
        filter = filterFromControls();
    } catch (const EFilterError &) {
        const bool regular = m_cbRegular->isChecked();
        // The example masks shown depend on whether regular expressions are on.
        const QString text = fillPlaces(_("Invalid filter mask!\nShould resemble %s or %s"),
                                        {regular ? QStringLiteral("\\D") : QStringLiteral("*"),
                                         regular ? QStringLiteral("A+[bc].") : QStringLiteral("[ab]*")});
        qv::Dialogs()->message(qv::DialogLayer::Error, windowTitle(), text, qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
        // Returns without closing, so the user can correct the text.
        m_cbFilter->setFocus();
        return;
    }
    m_filter = filter;
    const QString text = m_cbFilter->currentText();
    if (!text.isEmpty()) {
        // The accepted text moves to the front without duplicates. For example, history {"a", "b"}
        // and accepted "b" give {"b", "a"}.
        QStringList history = History();
        history.removeAll(text);
        history.prepend(text);
        SetHistory(history);
    }
    QDialog::accept();
}

void TFilterDialog::regularToggled(bool regular)
{
    const QString text = m_cbFilter->currentText();
    // Only the exact match-everything texts are converted: a mask "*" or "*.*" becomes "." when
    // regular expressions are turned on, and "." becomes "*" when they are turned off.
    if (regular && isMaskAll(text))
        m_cbFilter->setEditText(QStringLiteral("."));
    else if (!regular && text == QLatin1String("."))
        m_cbFilter->setEditText(QStringLiteral("*"));
    updateControls();
}

void TFilterDialog::operationClicked()
{
    QString text = m_cbFilter->currentText();
    const bool hasPlus = text.startsWith(kPlus);
    // AND adds the "+" prefix and OR removes it. The new text then goes through textEdited() like
    // typed text.
    if (m_rbAnd->isChecked() && !hasPlus)
        text.prepend(kPlus);
    else if (m_rbOr->isChecked() && hasPlus)
        text.remove(0, 1);
    m_cbFilter->setEditText(text);
}

void TFilterDialog::textEdited(const QString &text)
{
    // The radio buttons follow a "+" typed or deleted by hand.
    (text.startsWith(kPlus) ? m_rbAnd : m_rbOr)->setChecked(true);
    updateControls();
}

void TFilterDialog::editExpressions()
{
    const bool regular = m_cbRegular->isChecked();
    QString text = m_cbFilter->currentText();
    // In regular-expression mode a leading "+" is part of the expression, not the AND marker.
    const bool andOp = !regular && text.startsWith(kPlus);
    if (andOp)
        text.remove(0, 1);
    const QChar sep = m_filter.Separator();

    QInputDialog input(this);
    input.setObjectName(QStringLiteral("ExpressionsDialog"));
    input.setWindowTitle(_("Edit expressions"));
    input.setLabelText(_("One expression per line:"));
    input.setOption(QInputDialog::UsePlainTextEditForTextInput);
    // One expression per line, split on the filter's separator. For example, with ';' the text
    // "+a;b" shows lines "a" and "b" and is rebuilt as "+a;b".
    input.setTextValue(text.split(sep).join(QLatin1Char('\n')));
    if (input.exec() != QDialog::Accepted)
        return;
    QStringList items = input.textValue().split(QLatin1Char('\n'));
    // Blank lines are dropped, so they leave no empty expressions between separators.
    items.removeAll(QString());
    m_cbFilter->setEditText((andOp ? kPlus : QString()) + items.join(sep));
}

void TFilterDialog::updateControls()
{
    // The OR/AND choice applies only to masks, since the "+" marker is not used with regular
    // expressions.
    m_gbOperation->setEnabled(!m_cbRegular->isChecked());
    updateTest();
}

void TFilterDialog::updateTest()
{
    try {
        const TTextFilter filter = filterFromControls();
        const QString name = m_edTest->text();
        // An empty test name leaves the result line blank.
        m_lbTestResult->setText(name.isEmpty()               ? QString()
                                : filter.MatchesFilter(name) ? _("Selected")
                                                             : _("Not selected"));
    } catch (const EFilterError &e) {
        m_lbTestResult->setText(e.Message());
    }
}
