/*
 * Builds a mounted twin gun as a skeleton with one painted box per moving part, and wraps such a
 * model in the asset record that names its clips. TwinGunSkeleton is the single source of the
 * bones: TwinGunModel makes both the clump's frames and the container's default translations from
 * it, then hangs boxes on frames and attach points on nodes. MountedKindAsset takes any finished
 * model and nests its records with the names and the kind number.
 */
#include "bankwriter/twin_gun_model.h"

#include "animwriter/model_container_writer.h"
#include "animwriter/twin_gun_anims.h"
#include "godwriter/god_records.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/skeleton_writer.h"

namespace bankwriter {

namespace {

using animwriter::AttachTag;

using rwwriter::TranslationMatrix;

// A painted box from min to max, named as a render part.
rwwriter::GeometryDesc PartBox(const RwV3d& min, const RwV3d& max, std::uint8_t grey, const char* name) {
    rwwriter::MaterialDesc paint;
    paint.colour[0] = paint.colour[1] = paint.colour[2] = grey;
    rwwriter::GeometryDesc box = rwwriter::BoxGeometryBetween(min, max, paint);
    box.flags |= 0x40;  // in its paint: an unmodulated material draws white
    box.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {name}});
    return box;
}

}  // namespace

// Each bone gives its id, its offset from its parent and the parent's index in this list. The
// order is fixed by the users: kTwinGunUpperRecoilNode (4) and kTwinGunLowerRecoilNode (5) are
// positions in it, and the frame numbers in TwinGunModel are these positions plus one. The recoil
// bones rest 6 above and 6 below the barrels, so the pairs lie 12 apart.
std::vector<rwwriter::BoneDesc> TwinGunSkeleton() {
    using animwriter::kTwinGunRecoilY;
    using animwriter::kTwinGunRecoilZ;
    return {
        {50, {0, 0, 0}},                                  // 0 the foot
        {1, {0, kTwinGunPivotY, 0}, 0},                  // 1 turntable (yaw)
        {2, {0, kTwinGunBarrelY, 0}, 1},                 // 2 barrels (pitch)
        {3, {0, kTwinGunBarrelY, 0}, 1},                 // 3 seat (pitch)
        {11, {0, kTwinGunRecoilY, kTwinGunRecoilZ}, 2},  // 4 upper recoil
        {12, {0, -kTwinGunRecoilY, kTwinGunRecoilZ}, 2}, // 5 lower recoil
    };
}

ModelDesc TwinGunModel(const std::string& key) {
    ModelDesc model;
    model.key = key;
    const std::vector<rwwriter::BoneDesc> bones = TwinGunSkeleton();
    model.geometry = rwwriter::SkeletonClump(bones);
    // Three floats per bone, in node order, taken from the same list as the clump so that the two
    // agree.
    for (const rwwriter::BoneDesc& b : bones)
        model.defaultTranslations.insert(model.defaultTranslations.end(), {b.position.x, b.position.y, b.position.z});
    // Frames: 0 the root, then one per bone in order.
    constexpr std::uint32_t kTurntable = 2, kBarrels = 3, kSeat = 4, kUpper = 5, kLower = 6;
    auto& c = model.geometry;
    // The geometry is pushed first, so size() - 1 is the index of the box just added when its
    // atomic is made.
    auto add = [&c](std::uint32_t frame, rwwriter::GeometryDesc g) {
        c.geometries.push_back(std::move(g));
        c.atomics.push_back(rwwriter::AtomicDesc{frame, static_cast<std::uint32_t>(c.geometries.size() - 1), 0x05});
    };
    // Box corners are in the space of their own frame: the mount ends at the pivot height, where
    // the turntable's frame stands, and the turntable's box ends at the height where barrels and
    // seat hinge.
    add(0, PartBox({-10, 0, -10}, {10, kTwinGunPivotY, 10}, 70, "mount"));
    add(kTurntable, PartBox({-20, 0, -20}, {20, kTwinGunBarrelY, 20}, 60, "turntable"));
    add(kBarrels, PartBox({-12, -10, -10}, {12, 10, 12}, 45, "weapon"));
    // Both barrel boxes hang on the recoil frames and end at the z of the muzzle points, so a kick
    // moves barrels and points together.
    add(kUpper, PartBox({-kTwinGunMuzzleX - 2, -2, 0}, {kTwinGunMuzzleX + 2, 2, kTwinGunMuzzleZ}, 35, "upper"));
    add(kLower, PartBox({-kTwinGunMuzzleX - 2, -2, 0}, {kTwinGunMuzzleX + 2, 2, kTwinGunMuzzleZ}, 35, "lower"));
    add(kSeat, PartBox({-25, -8, 14}, {25, 20, 17}, 90, "shield"));
    const float z = kTwinGunMuzzleZ, x = kTwinGunMuzzleX;
    // These take node indices, not the frame numbers above: the upper pair is node 4 here but
    // frame 5 there. The first two points sit on node 0 and so do not turn with the gun.
    model.attachPoints = std::vector<animwriter::AttachPointDesc>{
        {AttachTag("ATMT"), 0, TranslationMatrix(0, 0, kTwinGunUseZ + 10.0f)},
        {AttachTag("MONA"), 0, TranslationMatrix(0, 0, kTwinGunUseZ)},
        {AttachTag("FR01"), animwriter::kTwinGunUpperRecoilNode, TranslationMatrix(-x, 0, z)},
        {AttachTag("FR02"), animwriter::kTwinGunUpperRecoilNode, TranslationMatrix(x, 0, z)},
        {AttachTag("FR03"), animwriter::kTwinGunLowerRecoilNode, TranslationMatrix(-x, 0, z)},
        {AttachTag("FR04"), animwriter::kTwinGunLowerRecoilNode, TranslationMatrix(x, 0, z)},
    };
    return model;
}

GodRecordTree MountedKindAsset(const std::string& key, int kind, const ModelDesc& model,
                               const MountedKindNames& names) {
    const GodID number = GodKey(key + "+Number");
    const GodID fire = GodKey(key + "+Fire"), alt = GodKey(key + "+AltFire"), rest = GodKey(key + "+Rest");
    // The model is referred to through ModelId, so an id set in its description is followed here
    // too.
    GodRecordTree tree(GodKey(key),
                       GodBodies::Refs({{1, ModelId(model)}, {3, fire}, {4, alt}, {5, number}, {6, rest}}));
    // The requests come in entry order: the model, the three names, the kind.
    tree.Nest(ModelRecords(model));
    tree.Nest(GodRecords::String(fire, names.fire));
    tree.Nest(GodRecords::String(alt, names.altFire));
    tree.Nest(GodRecords::Value(number, static_cast<std::uint32_t>(kind)));
    tree.Nest(GodRecords::String(rest, names.rest));
    return tree;
}

}  // namespace bankwriter
