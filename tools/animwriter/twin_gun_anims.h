#pragma once
// The twin mounted gun's animations: a fire clip for each barrel pair (the
// pair's two recoil nodes kick back, a muzzle flash at each of its two
// points, the end event) and a still rest pose. The aim bones are the
// game's to turn; the clips move only the recoil nodes.

#include "animwriter/anim_bank_writer.h"

#include <cstdint>

namespace animwriter {

// Hierarchy nodes of the twin gun's skeleton (bankwriter::TwinGunModel).
constexpr int kTwinGunNodes = 6;
constexpr int kTwinGunUpperRecoilNode = 4;  // 'FR01' and 'FR02'
constexpr int kTwinGunLowerRecoilNode = 5;  // 'FR03' and 'FR04'
// The recoil nodes' rest offsets on the barrel node, and the kick.
constexpr float kTwinGunRecoilY = 6.0f;
constexpr float kTwinGunRecoilZ = 10.0f;
constexpr float kTwinGunKick = 6.0f;

struct TwinGunClipNames {
    const char* fire = "TWIN_FIRE";         // the lower pair
    const char* altFire = "TWIN_FIRE_ALT";  // the upper pair
    const char* rest = "TWIN_REST";
};

// The fire clips last `fireSeconds`; their flashes spawn particle system
// `flashParticle` at the pair's points.
Bank TwinGunBank(const TwinGunClipNames& names, float fireSeconds, std::uint32_t flashParticle);

}  // namespace animwriter
