/*
 * Picks the mount-fact source in effect: an installed replacement when one is set, otherwise a
 * function-local Linux source built on first use.
 */
#include "volumesource.h"

#include "linuxvolumesource.h"

namespace qv {
namespace {

VolumeSource *g_volumes = nullptr;

VolumeSource *systemVolumes()
{
    static LinuxVolumeSource source;
    return &source;
}

} // namespace

VolumeSource *Volumes()
{
    return g_volumes ? g_volumes : systemVolumes();
}

VolumeSource *SetVolumes(VolumeSource *source)
{
    // Never null, even when nothing was installed before.
    VolumeSource *previous = Volumes();
    g_volumes = source;
    return previous;
}

} // namespace qv
