#pragma once
// A started engine with the game's object plug-ins, the sections module and
// its level camera (the framework's main camera, 512 by 448, at the origin
// looking along +z), the renderer started with no hooks, and the draw record
// on. Worlds are floors in front of the camera, atomics are recorded by
// their render callback.

#include <string>
#include <vector>

#include "platform/rw/rw_v3d.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/game_entity.h"

struct RpAtomic;
struct RpWorld;
struct RwCamera;

// An entity of no class of its own, for ownership and flags.
class RenderTestEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

class RenderTest : public RwEngineTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // A floor in view, split into `sectors` world sectors along x, each
    // labelled with the name in the pass record.
    RpWorld* MakeWorld(const std::string& label, int sectors = 1);
    // A render-flagged atomic at the position with its own frame, in the
    // world (tied to every sector its sphere meets), owned by the entity.
    RpAtomic* MakeAtomic(RpWorld* world, const RwV3d& position, float radius, GameEntity* owner = nullptr);
    GameEntity* MakeEntity();
    void Label(RpWorld* world, const std::string& label);
    // The section slot gets the world as its opaque, alpha or extra world
    // and is marked loaded.
    void LoadSlot(int slot, RpWorld* opaque, RpWorld* alpha = nullptr, RpWorld* extra = nullptr);
    // One of the sky worlds (0 sky, 1 alpha, 2 extra), read from the writer.
    void LoadSky(int which, const std::string& label);

    // The draw record as pass names: world sectors by their world's label,
    // atomics by the label of the world they are in ("entity " + label),
    // markers by name, "clear" for a full clear, "fade" for the fade quad,
    // "flip" for a shown raster; repeats of one name in a row collapse.
    std::vector<std::string> Passes() const;
    // A marker in the draw record (hooks use it).
    static void Mark(const char* name);

    RwCamera* camera = nullptr;

public:
    // Atomics drawn, in order.
    static std::vector<RpAtomic*> drawn;

private:
    std::vector<RpAtomic*> m_atomics;
    std::vector<RpWorld*> m_worlds;
    std::vector<GameEntity*> m_entities;
};
