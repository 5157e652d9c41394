/*
 * Builds the production service set for the monitor: each watcher request gets a new
 * WatchChangeSource, while one EngineCopier and one SystemDestinationProbe are shared by all
 * users.
 */
#include "dirsentryservices.h"

#include "enginecopier.h"
#include "systemdestinationprobe.h"
#include "watchchangesource.h"

DirsentryMonitor::Services DirsentryServices::Create(const QString &settingsFolder)
{
    DirsentryMonitor::Services services;
    // A factory rather than an instance, because the monitor starts one watcher per enabled entry.
    services.watchers = [] { return std::unique_ptr<ChangeSource>(std::make_unique<WatchChangeSource>()); };
    services.copier = std::make_shared<EngineCopier>();
    services.probe = std::make_shared<SystemDestinationProbe>(qv::DestinationStore::DefaultFileName(settingsFolder));
    return services;
}
