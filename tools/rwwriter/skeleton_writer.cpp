#include "rwwriter/skeleton_writer.h"

namespace rwwriter {

ClumpDesc SkeletonClump(const std::vector<BoneDesc>& bones) {
    ClumpDesc clump;
    FrameDesc& root = clump.frames[0];
    for (const BoneDesc& b : bones) root.hierarchy.push_back(HierarchyNodeDesc{b.id, 0});
    for (const BoneDesc& b : bones) {
        FrameDesc f;
        f.pos = b.position;
        f.parent = b.parent < 0 ? 0 : b.parent + 1;
        f.nodeId = b.id;
        clump.frames.push_back(f);
    }
    clump.geometries.push_back(BoxGeometry(1.0f));
    clump.atomics.push_back(AtomicDesc{0, 0, 0x05});
    return clump;
}

std::vector<BoneDesc> CharacterSkeleton() {
    // Pelvis 2 with the legs (2-3-4 and 6-7-8), spine 110-111-200, head
    // 425, arms 140-145-150-156 and 240-245-250-256.
    return {
        {2, {0, 95, 0}},            // 0 pelvis
        {3, {-10, -45, 0}, 0},      // 1 right knee
        {4, {0, -45, 0}, 1},        // 2 right foot
        {6, {10, 0, 0}, 0},         // 3 left hip
        {7, {0, -45, 0}, 3},        // 4 left knee
        {8, {0, -45, 0}, 4},        // 5 left foot
        {110, {0, 10, 0}, 0},       // 6 lower spine
        {111, {0, 25, 0}, 6},       // 7 upper spine
        {200, {0, 30, 0}, 7},       // 8 neck
        {425, {0, 20, 0}, 8},       // 9 head top
        {140, {-12, -5, 0}, 8},     // 10 right collar
        {145, {-10, 0, 0}, 10},     // 11 right shoulder
        {150, {0, -28, 0}, 11},     // 12 right elbow
        {156, {0, -26, 0}, 12},     // 13 right hand
        {240, {12, -5, 0}, 8},      // 14 left collar
        {245, {10, 0, 0}, 14},      // 15 left shoulder
        {250, {0, -28, 0}, 15},     // 16 left elbow
        {256, {0, -26, 0}, 16},     // 17 left hand
    };
}

std::vector<BoneDesc> DogSkeleton() {
    return {
        {402, {0, 45, -30}},        // 0 hips
        {499, {0, 0, 25}, 0},       // 1 mid back
        {406, {0, 0, 20}, 1},       // 2 chest
        {408, {0, 5, 10}, 2},       // 3 neck
        {411, {0, 5, 12}, 3},       // 4 head
        {416, {-8, -5, 0}, 2},      // 5 right front shoulder
        {417, {0, -20, 0}, 5},      // 6 right front knee
        {419, {0, -20, 0}, 6},      // 7 right front paw
        {422, {8, -5, 0}, 2},       // 8 left front shoulder
        {423, {0, -20, 0}, 8},      // 9 left front knee
        {498, {0, -20, 0}, 9},      // 10 left front paw
        {2, {0, 0, 0}, 0},          // 11 pelvis
        {3, {-8, -20, 0}, 11},      // 12 right hind knee
        {5, {0, -20, 0}, 12},       // 13 right hind paw
        {6, {8, 0, 0}, 11},         // 14 left hip
        {7, {0, -20, 0}, 14},       // 15 left hind knee
        {9, {0, -20, 0}, 15},       // 16 left hind paw
    };
}

std::vector<BoneDesc> TruckSkeleton() {
    return {
        {1, {0, 0, 0}},          // 0 root
        {100, {0, 90, 0}, 0},    // 1 body
        {155, {40, 150, 120}, 1},  // 2 steering wheel
        {650, {150, -90, 250}, 1},   // 3 left front steered
        {651, {-150, -90, 250}, 1},  // 4 right front steered
        {700, {150, -90, 250}, 1},   // 5 left front wheel
        {701, {-150, -90, 250}, 1},  // 6 right front wheel
        {702, {150, -90, -250}, 1},  // 7 left rear wheel
        {703, {-150, -90, -250}, 1}, // 8 right rear wheel
    };
}

std::vector<BoneDesc> TankSkeleton() {
    return {
        {1, {0, 0, 0}},              // 0 root
        {100, {0, 60, 0}, 0},        // 1 body
        {2, {0, 50, -20}, 1},        // 2 turret
        {3, {0, 20, 60}, 2},         // 3 gun
        {4, {0, 40, -20}, 2},        // 4 commander's hatch
        {6, {40, 30, 20}, 2},        // 5 loader's hatch
        {7, {-40, 30, 20}, 2},       // 6 driver's hatch
        {700, {130, -30, 180}, 0},   // 7 left front wheel
        {701, {-130, -30, 180}, 0},  // 8 right front wheel
        {702, {130, -30, -180}, 0},  // 9 left rear wheel
        {703, {-130, -30, -180}, 0}, // 10 right rear wheel
    };
}

}  // namespace rwwriter
