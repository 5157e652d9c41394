/*
 * Turns the status window settings into engine switches in a fixed order: prompt mode, then a wait
 * time if the mode has one, then window placement, then /hide and /force.
 */
#include "engineoptions.h"

QStringList EngineOptions(int statusMode, int waitSeconds, bool onTop)
{
    QStringList options;
    switch (statusMode) {
    case 0:
        options << QStringLiteral("/prompt:wait");
        break;
    case 2:
        options << QStringLiteral("/prompt:quiet");
        break;
    case 3:
        options << QStringLiteral("/prompt:error");
        break;
    case 4:
        options << QStringLiteral("/prompt:silent");
        break;
    // Mode 1 and any mode outside 0–4 give /prompt:delay, but a wait time is added only for modes
    // 1 and 3.
    default:
        options << QStringLiteral("/prompt:delay");
        break;
    }
    if (statusMode == 1 || statusMode == 3)
        options << QStringLiteral("/wait:%1").arg(waitSeconds);
    options << (onTop ? QStringLiteral("/status:ontop") : QStringLiteral("/status:normal"));
    options << QStringLiteral("/hide") << QStringLiteral("/force");
    return options;
}
