#pragma once

#include "powercontrol.h"

#include <QHash>
#include <QList>

namespace qv {

// Power actions for tests: answers `allowed` (default "yes") and records what
// was performed. Installs itself while it lives.
class FakePowerControl : public PowerControl {
public:
    FakePowerControl() { m_previous = SetPower(this); }
    ~FakePowerControl() override { SetPower(m_previous); }

    QHash<TPowerAction, QString> allowed;
    bool fails = false;
    QList<TPowerAction> performed;

    QString can(TPowerAction action, QString *) override
    {
        return allowed.value(action, QStringLiteral("yes"));
    }
    bool perform(TPowerAction action, QString *error) override
    {
        performed.append(action);
        if (fails && error)
            *error = QStringLiteral("Interactive authentication required.");
        return !fails;
    }

private:
    PowerControl *m_previous = nullptr;
};

} // namespace qv
