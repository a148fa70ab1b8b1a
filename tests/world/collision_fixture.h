#pragma once
// The entity fixture with collision worlds in the section slots: worlds are
// written with the world writer, read back and put into a slot as its
// loaded collision world; entities get box models in them.

#include <vector>

#include "entity_fixture.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"

struct RpWorld;

class CollisionTest : public EntityTest {
protected:
    void TearDown() override;

    // Reads the world and makes it the loaded collision world of the slot
    // (0 to 3, or 4 for the level slot).
    RpWorld* AddWorld(const rwwriter::WorldDesc& desc, int slot = 0);
    // Makes a world read elsewhere the loaded collision world of the slot;
    // the fixture destroys it.
    void UseWorld(RpWorld* world, int slot);
    RpWorld* GetSectionSlotWorld(int slot);
    // A world of one floor, 4000 across, at the height, with room for 3000
    // above it.
    RpWorld* AddFloorWorld(float y, int slot = 0, std::uint32_t surface = 0);

    // A listed mover with a frame at the position: ordinary (0x100) or
    // another kind, accepting every other entity as an obstacle.
    TestEntity* Mover(const RwV3d& position, std::uint32_t kind = 0x100);
    // A collidable entity whose collision clump is a box of the half size
    // centred at the position, placed in the slot's collision world.
    TestEntity* Obstacle(const RwV3d& position, float half, int slot = 0, std::uint32_t kind = 0x100);
    // A clump of one box atomic of the half size, on its own frame.
    RpClump* BoxModel(const RwV3d& position, float half);

    static RwV3d At(GameEntity* e) { return *e->GetPosition(); }

private:
    std::vector<int> m_slots;
};

void ExpectNear(const RwV3d& a, const RwV3d& b, float tolerance = 1e-3f);
