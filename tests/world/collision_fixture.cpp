/*
 * Builds collision worlds and entities for tests and takes them down again. A world description is
 * written out, read back and put in a slot by UseWorld, which also notes the slot in m_slots so
 * that TearDown can empty it. The slots are not part of the fixture, so a world left in one would
 * outlast the test. A slot needs its world before Obstacle is called for it, since the box goes
 * straight into that world.
 */
#include "collision_fixture.h"

#include <algorithm>

#include "framework/level_sections.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_pools.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/world_collision_query.h"

namespace {

SectionSlot& Slot(int slot) { return slot == kQueryLevelSlot ? GetLevelSlot() : GetSectionSlot(slot); }

}  // namespace

void ExpectNear(const RwV3d& a, const RwV3d& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void CollisionTest::TearDown() {
    // Entities first: their models leave the worlds with them.
    EntitySystemShutdown();
    // A slot filled twice is listed twice; the null left by the first pass keeps its world from
    // being destroyed again.
    for (int slot : m_slots) {
        SectionSlot& s = Slot(slot);
        if (s.collision) RpWorldDestroy(s.collision);
        s.collision = nullptr;
        s.loaded = 0;
    }
    m_slots.clear();
    EntityTest::TearDown();
}

RpWorld* CollisionTest::AddWorld(const rwwriter::WorldDesc& given, int slot) {
    rwwriter::WorldDesc desc = given;
    // A box given by the caller is kept, and with no vertices there is no first one to start from.
    if (!desc.box && !desc.vertices.empty()) {
        // Room around the triangles for what stands on and above them.
        RwBBox b{desc.vertices[0], desc.vertices[0]};
        for (const RwV3d& v : desc.vertices) {
            b.inf = {std::min(b.inf.x, v.x), std::min(b.inf.y, v.y), std::min(b.inf.z, v.z)};
            b.sup = {std::max(b.sup.x, v.x), std::max(b.sup.y, v.y), std::max(b.sup.z, v.z)};
        }
        // The upper corner goes first: vertices from 0 to 10 in x give 1010, then -1000.
        desc.box = RwBBox{{b.sup.x + 1000, b.sup.y + 1000, b.sup.z + 1000}, {b.inf.x - 1000, b.inf.y - 1000, b.inf.z - 1000}};
    }
    RpWorld* world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                               [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
    EXPECT_NE(world, nullptr);
    UseWorld(world, slot);
    return world;
}

void CollisionTest::UseWorld(RpWorld* world, int slot) {
    SectionSlot& s = Slot(slot);
    // The slot's earlier world is destroyed here, so the world passed in must not be the one
    // already there.
    if (s.collision) RpWorldDestroy(s.collision);
    s.collision = world;
    s.loaded = 1;
    m_slots.push_back(slot);
}

RpWorld* CollisionTest::GetSectionSlotWorld(int slot) { return Slot(slot).collision; }

RpWorld* CollisionTest::AddFloorWorld(float y, int slot, std::uint32_t surface) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({surface});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, y, 4);
    // Set here so that AddWorld keeps it; its own margin would leave only 1000 above the floor.
    w.box = RwBBox{{3000, y + 3000, 3000}, {-3000, y - 1000, -3000}};
    return AddWorld(w, slot);
}

TestEntity* CollisionTest::Mover(const RwV3d& position, std::uint32_t kind) {
    TestEntity::Options o;
    o.withFrame = true;
    o.position = position;
    o.kind = kind;
    TestEntity* e = TestEntity::Create(o);
    e->m_queryMask = 0xFFFFFFFF;
    return e;
}

RpClump* CollisionTest::BoxModel(const RwV3d& position, float half) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(half));
    desc.frames[0].pos = position;
    desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    return ReadClump(desc);
}

TestEntity* CollisionTest::Obstacle(const RwV3d& position, float half, int slot, std::uint32_t kind) {
    TestEntity::Options o;
    o.kind = kind;
    // No frame is asked for in the options, because the clump brings the one the entity uses.
    TestEntity* e = TestEntity::Create(o);
    e->m_queryMask = 0xFFFFFFFF;
    e->SetState(eEntityCollision);
    // The model's frame is the entity's root frame, as a created model's is.
    RpClump* clump = BoxModel(position, half);
    e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
    e->m_collisionClump.Set(clump);
    e->m_collisionClump.SetOwner(e);
    RpWorldAddClump(Slot(slot).collision, clump);
    e->m_hitTestMode = 2;
    return e;
}
