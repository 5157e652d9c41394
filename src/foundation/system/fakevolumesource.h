#pragma once

#include "volumesource.h"

namespace qv {

// Mount facts for tests: whatever the test puts into `mounted`. Installs itself
// while it lives.
class FakeVolumeSource : public VolumeSource {
public:
    FakeVolumeSource() { m_previous = SetVolumes(this); }
    ~FakeVolumeSource() override { SetVolumes(m_previous); }

    QList<MountedVolume> mounted;
    QList<FstabEntry> table;
    QList<MountedVolume> volumes() const override { return mounted; }
    QList<FstabEntry> fstab() const override { return table; }

private:
    VolumeSource *m_previous = nullptr;
};

} // namespace qv
