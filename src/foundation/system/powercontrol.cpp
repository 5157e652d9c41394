/*
 * Power() returns the installed control or else a logind control created once on first use;
 * SetPower installs one and returns the previous.
 */
#include "powercontrol.h"

#include "logindpowercontrol.h"

namespace qv {
namespace {

PowerControl *g_power = nullptr;

PowerControl *systemPower()
{
    static LogindPowerControl control;
    return &control;
}

} // namespace

PowerControl *Power()
{
    return g_power ? g_power : systemPower();
}

PowerControl *SetPower(PowerControl *control)
{
    PowerControl *previous = Power();
    g_power = control;
    return previous;
}

} // namespace qv
