// The weapons' effects as the running demo level shows them: the disc
// carries a definition for every effect the projectiles name, a soldier's
// shot flashes at his rifle's muzzle and the flash stays there, his bullets
// raise puffs where they strike a man, and the puppet tank's guns flash and
// smoke at their fire points; each effect is a live particle system of the
// particle module.

#include "native_call.h"
#include "running_demo.h"

#include "actors/armed_gimp_vehicle_entity.h"
#include "actors/player_entity.h"
#include "actors/effect_particle_ids.h"
#include "actors/soldier_entity.h"
#include "disctool/demo_particles.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "script/ai_object.h"
#include "script/script_cell.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

class RunningEffectsTest : public RunningDemo {
protected:
    // The live systems of the definition of the id.
    static int Live(std::uint32_t id) {
        const ParticleDefinition* d = FindParticleDefinition(id);
        int n = 0;
        for (ParticleSystem* s = d ? ActiveParticleSystems() : nullptr; s; s = s->next) n += s->definition == d;
        return n;
    }
    static SoldierEntity* Standing(int side) {
        return FirstLive({eListSoldiers, eListSoldiersSide2}, [side](GameEntity* e) -> SoldierEntity* {
            SoldierEntity* s = e->AsSoldierEntity();
            return s && s->Side() == side && !s->HasState(eEntityDead) ? s : nullptr;
        });
    }
    // The handle a native of the entity's own script runs with.
    static ObjectHandle ScriptOf(GameEntity* e) { return e->GetAIObject()->GetStateMachine()->m_handle; }
};

TEST_F(RunningEffectsTest, TheDiscCarriesADefinitionForEveryEffectTheProjectilesName) {
    using namespace effect_particles;
    std::vector<std::uint32_t> ids = {kHit, kFleshBurst, kFleshSpray[0], kFleshSpray[1], kFleshStreak, kFleshPuff};
    ids.insert(ids.end(), std::begin(kBlast), std::end(kBlast));
    ids.insert(ids.end(), std::begin(kGrenadeBlast), std::end(kGrenadeBlast));
    ids.insert(ids.end(), std::begin(kHeavyBlast), std::end(kHeavyBlast));
    for (std::uint32_t id : ids) {
        const ParticleDefinition* d = FindParticleDefinition(id);
        ASSERT_NE(d, nullptr) << std::hex << id;
        EXPECT_FALSE(ParticleIsMeshDefinition(*d)) << std::hex << id << ": flesh hits are counted, never meshes";
        EXPECT_GT(ParticleSpriteEndAge(*d), 0.0f) << std::hex << id << ": each ends by itself";
    }
    EXPECT_NE(FindParticleDefinition(kDemoMuzzleFlashParticle), nullptr);
    EXPECT_NE(FindParticleDefinition(kDemoMuzzleSmokeParticle), nullptr);
}

// The officer's script names the rifleman as its target and switches its
// firing on: each shot starts the rifle's muzzle flash at the 'FIRE' point,
// which keeps to the muzzle while it lives, and the bullets that strike the
// rifleman raise the puffs of a bullet in flesh.
TEST_F(RunningEffectsTest, ASoldiersShotFlashesAtHisMuzzleAndHisBulletsPuffWhereTheyStrikeAMan) {
    SoldierEntity* officer = nullptr;
    SoldierEntity* rifleman = nullptr;
    for (int frame = 0; frame < 300 && !(officer && rifleman); ++frame) {
        Frame();
        officer = Standing(2);
        rifleman = Standing(1);
    }
    ASSERT_TRUE(officer && rifleman) << m_session->Log().Text();
    CallNative("SetMyTarget", ScriptOf(officer), {rifleman->GetAIObject()->m_handle});
    CallNative("SetFiring", ScriptOf(officer), {IntToCell(1)});

    using namespace effect_particles;
    const auto fleshPuffs = [] {
        return Live(kFleshBurst) + Live(kFleshSpray[0]) + Live(kFleshSpray[1]) + Live(kFleshStreak) + Live(kFleshPuff);
    };
    const int rounds = officer->m_weapon.rounds;
    bool flashed = false, followed = true;
    int puffs = 0;
    for (int frame = 0; frame < 120 && !(flashed && puffs > 0); ++frame) {
        Frame();
        puffs = std::max(puffs, fleshPuffs());
        const ParticleSystem* flash = officer->m_weapon.muzzleHandles[0].system;
        if (!flash) continue;
        flashed = true;
        EXPECT_EQ(flash->definition, FindParticleDefinition(kDemoMuzzleFlashParticle));
        EXPECT_EQ(flash->owner, officer->GetHandle()) << "it keeps its holder";
        RwV3d muzzle;
        ASSERT_TRUE(officer->m_weapon.GetMuzzlePosition(&muzzle));
        followed = followed && std::fabs(flash->emitter.pos.x - muzzle.x) < 0.01f &&
                   std::fabs(flash->emitter.pos.y - muzzle.y) < 0.01f &&
                   std::fabs(flash->emitter.pos.z - muzzle.z) < 0.01f;
    }
    EXPECT_LT(officer->m_weapon.rounds, rounds) << "the officer's rifle fired";
    EXPECT_TRUE(flashed) << "a live muzzle flash in the rifle's slot";
    EXPECT_TRUE(followed) << "at the muzzle in every frame it lived";
    EXPECT_GT(puffs, 0) << "a bullet in the rifleman raised its puffs";
    CallNative("SetFiring", ScriptOf(officer), {IntToCell(0)});
}

// The puppet tank's guns, turned on the player as its script turns them
// late in the level: every shot flashes at the gun's fire point.
TEST_F(RunningEffectsTest, ThePuppetTanksShotsFlashAtTheirFirePoints) {
    ArmedGimpVehicleEntity* tank = nullptr;
    for (int frame = 0; frame < 120 && !tank; ++frame) {
        Frame();
        tank = FirstLive({eListGimpVehiclesSide2, eListGimpVehicles},
                         [](GameEntity* e) { return e->AsArmedGimpVehicleEntity(); });
    }
    ASSERT_NE(tank, nullptr);
    for (const VehicleWeapon& w : tank->m_guns.weapons) EXPECT_EQ(w.muzzleParticle, kDemoMuzzleFlashParticle);
    EXPECT_EQ(tank->m_guns.weapons[0].smokeParticle, kDemoMuzzleSmokeParticle);
    // As its script does late in the level: the player its target, its guns on.
    ASSERT_NE(Player(), nullptr);
    CallNative("SetMyTarget", ScriptOf(tank), {Player()->GetAIObjectHandle()});
    CallNative("FireWeaponContinuous", ScriptOf(tank), {IntToCell(1)});
    for (int frame = 0; frame < 600 && Count("puppet vehicle: fires gun") == 0; ++frame) Frame();
    ASSERT_GE(Count("puppet vehicle: fires gun"), 1) << m_session->Log().Text();
    // A flash stands where one of the tank's guns fired from, by it (the
    // level's other guns flash far from it).
    const RwV3d* at = tank->GetPosition();
    const ParticleDefinition* d = FindParticleDefinition(kDemoMuzzleFlashParticle);
    bool near = false;
    for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) {
        if (s->definition != d) continue;
        const float dx = s->emitter.pos.x - at->x, dz = s->emitter.pos.z - at->z;
        near = near || dx * dx + dz * dz < 200.0f * 200.0f;
    }
    EXPECT_TRUE(near) << "at the tank";
}

}  // namespace
