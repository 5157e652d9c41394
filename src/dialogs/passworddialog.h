#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv {

class QualityBar;

// Asks for a password: hidden while typed, optionally with a "Show password" switch, a
// second entry that must match and a quality bar. Controls: lbPassword, edPassword,
// lbConfirm, edConfirm, cbShow, lbQuality, pbQuality, btnOk, btnCancel.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString prompt;                              // empty: "Enter password:"
        bool confirm = false;                        // ask twice; OK only when both entries are equal
        bool showToggle = true;                      // offer "Show password"
        bool showText = false;                       // start with the characters visible
        int minLength = 0;                           // an empty password is still accepted
        bool enforceMinLength = true;                // false: the minimum only affects the quality bar
        std::function<int(const QString &)> quality; // 0..100; none: no bar
        // Why a password cannot be taken (for example because it cannot be stored
        // unchanged), or an empty text; none: every password is fine.
        std::function<QString(const QString &)> validator;
        QPoint pos = DialogPlacement::none();
    };

    explicit PasswordDialog(QWidget *parent = nullptr);

    void setUp(const Options &options, const QString &password);
    QString password() const;
    // Refuses (with a message, the dialog staying open) a password the validator refuses,
    // a too short password or entries that differ.
    void accept() override;

    // True on OK, with `password` set; unchanged on cancel.
    bool execute(const Options &options, QString &password);
    static bool getPassword(QWidget *parent, const Options &options, QString &password);

    // The message for a refused password, or an empty text when it may be taken.
    static QString check(const Options &options, const QString &password, const QString &confirmation);

private:
    void showToggled(bool show);
    void updateQuality();

    Options m_options;
    QLabel *m_lbPassword;
    QLineEdit *m_password;
    QLabel *m_lbConfirm;
    QLineEdit *m_confirm;
    QCheckBox *m_show;
    QLabel *m_lbQuality;
    QualityBar *m_quality;
};

} // namespace qv
