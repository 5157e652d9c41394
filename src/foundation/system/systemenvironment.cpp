/*
 * Picks the session environment in effect: an installed replacement when one is set, otherwise a
 * function-local Linux environment built on first use.
 */
#include "systemenvironment.h"

#include "linuxsystemenvironment.h"

namespace qv {
namespace {

SystemEnvironment *g_environment = nullptr;

SystemEnvironment *systemEnvironment()
{
    static LinuxSystemEnvironment environment;
    return &environment;
}

} // namespace

SystemEnvironment *SystemEnv()
{
    return g_environment ? g_environment : systemEnvironment();
}

SystemEnvironment *SetSystemEnv(SystemEnvironment *environment)
{
    // Never null, so the caller can pass this value back later to restore the built-in
    // environment.
    SystemEnvironment *previous = SystemEnv();
    g_environment = environment;
    return previous;
}

} // namespace qv
