#pragma once
// Skeleton clumps: one frame per bone, each with its animation node id, the
// root frame owning the hierarchy, and a small box atomic on the root so the
// clump has a model. The standing character and dog carry the bone ids that
// the game's hit boxes are built between.

#include <cstdint>
#include <vector>

#include "rwwriter/clump_writer.h"

namespace rwwriter {

struct BoneDesc {
    std::int32_t id;
    RwV3d position;  // relative to the parent bone
    std::int32_t parent = -1;  // index of an earlier bone; -1 the root frame
};

ClumpDesc SkeletonClump(const std::vector<BoneDesc>& bones);

// A character standing at the origin, about 180 units tall, facing +z.
std::vector<BoneDesc> CharacterSkeleton();
// A dog on all fours, about 60 units high, facing +z.
std::vector<BoneDesc> DogSkeleton();
// A four-wheeled truck facing +z: root 1, body 100, steering wheel 155,
// steered front wheels 650 (left, x > 0) and 651, wheels 700 to 703 (left
// front, right front, left rear, right rear).
std::vector<BoneDesc> TruckSkeleton();
// A tank facing +z: root 1, body 100, turret 2 on the body with the gun 3
// and the hatches 4, 6 and 7 on it, road wheels 700 to 703 (left front,
// right front, left rear, right rear).
std::vector<BoneDesc> TankSkeleton();

}  // namespace rwwriter
