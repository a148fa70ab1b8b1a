/*
 * Builds the descriptions of three test vehicles, a truck, a tank and an anti-aircraft gun, out of
 * plain coloured boxes. Each builder starts from a skeleton clump, adds named part boxes, gives
 * the model a separate collision clump of one box and ends with the attach points. A part is a
 * geometry and an atomic that ties it to a frame by number, so the order of the bones and the
 * order in which geometries are pushed both matter. The builders share no state: the helpers
 * return fresh values, and the scale is multiplied in as sizes and positions are made.
 */
#include "bankwriter/vehicle_models.h"

#include "animwriter/model_container_writer.h"

#include "rwwriter/skeleton_writer.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace bankwriter {

namespace {

using animwriter::AttachTag;

// The axes stay unit length and only the position takes the scale k: x = 150 with k = 0.5 lands at
// 75. The node is left at its default, so a caller that wants the point on a bone sets it on the
// returned value.
animwriter::AttachPointDesc Point(std::uint32_t tag, float x, float y, float z, float k = 1.0f) {
    animwriter::AttachPointDesc p;
    p.tag = tag;
    RwMatrix m{};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {x * k, y * k, z * k};
    p.offset = m;
    return p;
}

// The part's name travels with the geometry as a user data entry called "name", so it has to be
// added before the geometry is copied into a clump.
rwwriter::GeometryDesc NamedBox(float half, const rwwriter::MaterialDesc& paint, const char* name) {
    rwwriter::GeometryDesc g = rwwriter::BoxGeometry(half, paint);
    g.flags |= 0x40;  // in its paint: an unmodulated material draws white
    rwwriter::UserDataDesc part;
    part.name = "name";
    part.strings = {name};
    g.userData.push_back(part);
    return g;
}

// A box of the half size moved to the offset.
rwwriter::GeometryDesc MovedBox(float half, const RwV3d& offset, const rwwriter::MaterialDesc& paint, const char* name) {
    rwwriter::GeometryDesc g = NamedBox(half, paint, name);
    // Moves the vertices and not the frame, so the part still turns about its frame's origin. The
    // tank's gun box sits 100 ahead of the gun bone this way and swings around that bone when it
    // tilts.
    for (RwV3d& v : g.vertices) {
        v.x += offset.x;
        v.y += offset.y;
        v.z += offset.z;
    }
    return g;
}

}  // namespace

ModelDesc TruckModel(const std::string& key, const TruckOptions& options) {
    ModelDesc model;
    model.key = key;
    const float k = options.scale;
    model.geometry = rwwriter::SkeletonClump(rwwriter::TruckSkeleton());
    rwwriter::MaterialDesc paint;
    paint.colour[0] = 90;
    paint.colour[1] = 100;
    paint.colour[2] = 60;
    // The skeleton clump is taken to hold one geometry already, at index 0. The body is therefore
    // geometry 1 and the burnt part 2; a part pushed between them would shift the numbers written
    // in the atomics.
    model.geometry.geometries.push_back(NamedBox(120.0f * k, paint, "body"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 1, 0x05});
    rwwriter::MaterialDesc burnt;
    burnt.colour[0] = burnt.colour[1] = burnt.colour[2] = 30;
    model.geometry.geometries.push_back(NamedBox(110.0f * k, burnt, "destroyed"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 2, 0x05});
    // A box of the truck's size for the world to meet.
    rwwriter::ClumpDesc collision;
    // A clump of its own, so its geometry numbers start again at 0.
    collision.geometries.push_back(rwwriter::BoxGeometry(200.0f * k));
    collision.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    model.collision = collision;

    std::vector<animwriter::AttachPointDesc> points;
    if (options.wheelTags) {
        // One corner mirrored four ways: the sign of x picks the side and the sign of z the front
        // or rear. With k = 0.5 "LREW" comes out at (75, -5, -125).
        points.push_back(Point(AttachTag("LFEW"), kTruckWheelX, kTruckWheelY, kTruckWheelZ, k));
        points.push_back(Point(AttachTag("RFEW"), -kTruckWheelX, kTruckWheelY, kTruckWheelZ, k));
        points.push_back(Point(AttachTag("LREW"), kTruckWheelX, kTruckWheelY, -kTruckWheelZ, k));
        points.push_back(Point(AttachTag("RREW"), -kTruckWheelX, kTruckWheelY, -kTruckWheelZ, k));
    }
    // The tag is the three letters of "COM" followed by a zero byte, written as a number.
    if (options.centreOfMass) points.push_back(Point(0x434F4D00, 0.0f, kTruckCentreOfMassY, 0.0f, k));
    if (options.frontCover) {
        points.push_back(Point(AttachTag("1LFC"), 60, 0, 340, k));
        points.push_back(Point(AttachTag("2LFC"), 120, 0, 340, k));
        points.push_back(Point(AttachTag("1RFC"), -60, 0, 340, k));
        points.push_back(Point(AttachTag("2RFC"), -120, 0, 340, k));
    }
    // This switch also governs the four points behind the truck at z = -340, not just the two on
    // each flank at x = 220 and -220.
    if (options.sideCover) {
        points.push_back(Point(AttachTag("1LLC"), 220, 0, 100, k));
        points.push_back(Point(AttachTag("2LLC"), 220, 0, -100, k));
        points.push_back(Point(AttachTag("1RRC"), -220, 0, 100, k));
        points.push_back(Point(AttachTag("2RRC"), -220, 0, -100, k));
        points.push_back(Point(AttachTag("1LBC"), 60, 0, -340, k));
        points.push_back(Point(AttachTag("2LBC"), 120, 0, -340, k));
        points.push_back(Point(AttachTag("1RBC"), -60, 0, -340, k));
        points.push_back(Point(AttachTag("2RBC"), -120, 0, -340, k));
    }
    // Added whatever the options say, so the truck has at least this one attach point.
    points.push_back(Point(AttachTag("PGN0"), 0, 200, 100, k));
    model.attachPoints = points;
    // Every part shown (the vehicle hides "destroyed" itself).
    model.value3 = 0xFFFFFFFFu;
    return model;
}

ModelDesc TankModel(const std::string& key, const TankOptions& options) {
    ModelDesc model;
    model.key = key;
    const float k = options.scale;
    std::vector<rwwriter::BoneDesc> bones = rwwriter::TankSkeleton();
    // The bone positions take the same scale as the boxes and points, or the turret and gun would
    // pivot away from their parts at any scale but 1.
    for (rwwriter::BoneDesc& b : bones) b.position = RwV3d{b.position.x * k, b.position.y * k, b.position.z * k};
    // Only the id changes. The bone keeps its place in the list, so the frame numbers below still
    // hold and the turret box is still attached.
    if (!options.turretBone) bones[2].id = 5;  // an id the tank does not look for
    model.geometry = rwwriter::SkeletonClump(bones);
    // Frame n + 1 is bone n's.
    constexpr std::uint32_t kTurretFrame = 3, kGunFrame = 4;
    rwwriter::MaterialDesc paint;
    paint.colour[0] = 80;
    paint.colour[1] = 90;
    paint.colour[2] = 70;
    // Takes the geometry's index from the list's size after the push, so "destroyed" gets the
    // right number whether or not the treads were added before it.
    auto part = [&model](const rwwriter::GeometryDesc& g, std::uint32_t frame) {
        model.geometry.geometries.push_back(g);
        model.geometry.atomics.push_back(
            rwwriter::AtomicDesc{frame, static_cast<std::uint32_t>(model.geometry.geometries.size() - 1), 0x05});
    };
    part(MovedBox(110.0f * k, RwV3d{0.0f, 60.0f * k, 0.0f}, paint, "body"), 0);
    part(NamedBox(60.0f * k, paint, "turret"), kTurretFrame);
    part(MovedBox(15.0f * k, RwV3d{0.0f, 0.0f, 100.0f * k}, paint, "gun"), kGunFrame);
    if (options.treads) {
        // The seventh letter of the texture's name picks the side.
        for (const char* side : {"vtrackl", "vtrackr"}) {
            rwwriter::MaterialDesc tread;
            tread.colour[0] = tread.colour[1] = tread.colour[2] = 50;
            tread.texture = side;
            // Index 6 is that letter: 'l' puts the tread at x = 130 and 'r' at x = -130, before
            // scaling. The same string names the part and its texture.
            const float x = side[6] == 'l' ? kTankWheelX : -kTankWheelX;
            part(MovedBox(40.0f * k, RwV3d{x * k, 20.0f * k, 0.0f}, tread, side), 0);
        }
        // The names here must match those given to the tread materials above, which refer to their
        // textures by name.
        model.textures = std::vector<rwwriter::TextureDesc>{rwwriter::SolidTexture("vtrackl", 4, 4, 50, 50, 50),
                                                            rwwriter::SolidTexture("vtrackr", 4, 4, 50, 50, 50)};
    }
    rwwriter::MaterialDesc burnt;
    burnt.colour[0] = burnt.colour[1] = burnt.colour[2] = 30;
    // Same centre as the body but a half size of 100 against 110, so it lies inside the body's
    // box.
    part(MovedBox(100.0f * k, RwV3d{0.0f, 60.0f * k, 0.0f}, burnt, "destroyed"), 0);
    rwwriter::ClumpDesc collision;
    collision.geometries.push_back(rwwriter::BoxGeometry(220.0f * k));
    collision.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    model.collision = collision;

    std::vector<animwriter::AttachPointDesc> points;
    points.push_back(Point(AttachTag("LFEW"), kTankWheelX, kTankWheelY, kTankWheelZ, k));
    points.push_back(Point(AttachTag("RFEW"), -kTankWheelX, kTankWheelY, kTankWheelZ, k));
    points.push_back(Point(AttachTag("LREW"), kTankWheelX, kTankWheelY, -kTankWheelZ, k));
    points.push_back(Point(AttachTag("RREW"), -kTankWheelX, kTankWheelY, -kTankWheelZ, k));
    points.push_back(Point(0x434F4D00, 0.0f, 40.0f, 0.0f, k));
    if (options.firePoints) {
        // The main gun's muzzle on the gun bone, the coaxial gun on the
        // turret, the hull gun on the body.
        animwriter::AttachPointDesc muzzle = Point(AttachTag("RIFA"), 0.0f, 0.0f, kTankGunLength, k);
        // The point's position is relative to this node. Nodes and frames are numbered one apart:
        // the gun bone is node 3 here but frame 4 for its box.
        muzzle.node = 3;
        points.push_back(muzzle);
        animwriter::AttachPointDesc coaxial = Point(AttachTag("RIFB"), 30.0f, 10.0f, 80.0f, k);
        coaxial.node = 2;
        points.push_back(coaxial);
        animwriter::AttachPointDesc hull = Point(AttachTag("RIFC"), 40.0f, 20.0f, 150.0f, k);
        hull.node = 1;
        points.push_back(hull);
    }
    model.attachPoints = points;
    model.value3 = 0xFFFFFFFFu;
    return model;
}

// The last number of a bone is its parent's place in this list, not an id: the carriage names 0,
// which is no bone's id. Positions add up along the chain, so the gun pivots at height 30 + 40 +
// 30 = 100. FlakModel's frame and node numbers depend on this order.
std::vector<rwwriter::BoneDesc> FlakSkeleton() {
    return {
        {1, {0, 0, 0}},          // 0 root
        {100, {0, 30, 0}, 0},    // 1 carriage
        {2, {0, 40, 0}, 1},      // 2 turret
        {3, {0, 30, 20}, 2},     // 3 gun
    };
}

ModelDesc FlakModel(const std::string& key, float k) {
    ModelDesc model;
    model.key = key;
    std::vector<rwwriter::BoneDesc> bones = FlakSkeleton();
    for (rwwriter::BoneDesc& b : bones) b.position = {b.position.x * k, b.position.y * k, b.position.z * k};
    model.geometry = rwwriter::SkeletonClump(bones);
    // Frames: 0 the root, then one per bone in order.
    constexpr std::uint32_t kTurretFrame = 3, kGunFrame = 4;
    rwwriter::MaterialDesc grey;
    grey.colour[0] = 80;
    grey.colour[1] = 85;
    grey.colour[2] = 80;
    rwwriter::MaterialDesc steel;
    steel.colour[0] = steel.colour[1] = steel.colour[2] = 50;
    // As in the truck, the atomics' geometry numbers are written out, 1 to 4, and must follow the
    // order of the pushes.
    model.geometry.geometries.push_back(NamedBox(90.0f * k, grey, "body"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 1, 0x05});
    model.geometry.geometries.push_back(NamedBox(45.0f * k, steel, "turret"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{kTurretFrame, 2, 0x05});
    model.geometry.geometries.push_back(NamedBox(20.0f * k, steel, "gun"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{kGunFrame, 3, 0x05});
    rwwriter::MaterialDesc burnt;
    burnt.colour[0] = burnt.colour[1] = burnt.colour[2] = 30;
    model.geometry.geometries.push_back(NamedBox(80.0f * k, burnt, "destroyed"));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 4, 0x05});
    rwwriter::ClumpDesc collision;
    collision.geometries.push_back(rwwriter::BoxGeometry(120.0f * k));
    collision.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    model.collision = collision;

    // The muzzle, on the gun's bone: its at row looks ahead and up.
    animwriter::AttachPointDesc muzzle;
    muzzle.tag = AttachTag("RIFA");
    muzzle.node = 3;
    const float e = kFlakMuzzleElevation * 3.14159265f / 180.0f;
    RwMatrix m{};
    m.right = {1, 0, 0};
    // Turns the axes about x and keeps them at right angles. At 60 degrees up is (0, 0.5, -0.87)
    // and at is (0, 0.87, 0.5), so the point looks more up than ahead.
    m.up = {0, std::cos(e), -std::sin(e)};
    m.at = {0, std::sin(e), std::cos(e)};
    // Measured along the bone's own z, not along the tilted at row: the elevation changes where
    // the point looks, not where it sits.
    m.pos = {0, 0, kFlakMuzzleZ * k};
    muzzle.offset = m;
    model.attachPoints = std::vector<animwriter::AttachPointDesc>{muzzle};
    model.value3 = 0xFFFFFFFFu;
    return model;
}

}  // namespace bankwriter
