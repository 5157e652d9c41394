/*
 * Processes() returns the installed control or else a Linux control created once on first use;
 * SetProcesses installs one and returns the previous.
 */
#include "processcontrol.h"

#include "linuxprocesscontrol.h"

namespace qv {
namespace {

ProcessControl *g_processes = nullptr;

ProcessControl *systemProcesses()
{
    static LinuxProcessControl control;
    return &control;
}

} // namespace

ProcessControl *Processes()
{
    return g_processes ? g_processes : systemProcesses();
}

ProcessControl *SetProcesses(ProcessControl *control)
{
    ProcessControl *previous = Processes();
    g_processes = control;
    return previous;
}

} // namespace qv
