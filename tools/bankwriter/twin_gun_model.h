#pragma once
// The twin mounted gun (kind 4): a mount on the floor, a turntable on bone
// 1 that turns the gun about y, the barrels ("weapon") on bone 2 and the
// gunner's seat with its "shield" on bone 3, both tilting about x, two
// recoil nodes with the barrel points 'FR01', 'FR02' (upper pair) and
// 'FR03', 'FR04' (lower pair), and the use points 'ATMT' and 'MONA'
// behind it. Also the mounted-weapon kind asset that names a model and
// the three animations.

#include "bankwriter/model_writer.h"
#include "godwriter/god_writer.h"
#include "rwwriter/skeleton_writer.h"

#include <string>
#include <vector>

namespace bankwriter {

// Where the bones turn, above the foot.
constexpr float kTwinGunPivotY = 40.0f;
constexpr float kTwinGunBarrelY = 10.0f;  // the barrels and seat above the turntable
// The barrel points ahead of the recoil nodes.
constexpr float kTwinGunMuzzleZ = 50.0f;
constexpr float kTwinGunMuzzleX = 6.0f;
// The use points behind the gun.
constexpr float kTwinGunUseZ = -60.0f;

std::vector<rwwriter::BoneDesc> TwinGunSkeleton();
ModelDesc TwinGunModel(const std::string& key);

// A mounted-weapon kind asset (type 47): the model (entry kind 1), the
// fire, alternate fire and rest animation names (3, 4, 6) and the kind
// number it fills (5), with the model's and the names' records nested.
struct MountedKindNames {
    std::string fire, altFire, rest;
};
GodRecordTree MountedKindAsset(const std::string& key, int kind, const ModelDesc& model,
                               const MountedKindNames& names);

}  // namespace bankwriter
