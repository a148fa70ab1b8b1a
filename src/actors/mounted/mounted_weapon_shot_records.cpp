#include "actors/mounted/mounted_weapon_shot_records.h"

#include "core/host_log.h"

#include <cstring>

namespace {

struct ShotRecord {
    ProjectileParams params;
    bool used = false;
};

// File-scope: a fixed ring of shot requests shared by every mounted gun; bullets keep theirs while they fly.
ShotRecord g_records[kMountedShotRecords];
int g_next = 0;

bool SameDamage(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

const ProjectileParams* MountedWeaponShotRecord(float damage) {
    for (ShotRecord& r : g_records)
        if (r.used && SameDamage(r.params.damage, damage)) return &r.params;
    for (ShotRecord& r : g_records) {
        if (r.used) continue;
        r.used = true;
        r.params = ProjectileParams{};
        r.params.kind = 0;
        r.params.damage = damage;
        return &r.params;
    }
    // More damage values than records: the oldest is given a new value
    // (its bullets are long gone by then).
    ShotRecord& reused = g_records[g_next];
    g_next = (g_next + 1) % kMountedShotRecords;
    HostLog("mounted weapon: %d shot records in use; the oldest now holds damage %g\n", kMountedShotRecords,
            static_cast<double>(damage));
    reused.params = ProjectileParams{};
    reused.params.damage = damage;
    return &reused.params;
}
