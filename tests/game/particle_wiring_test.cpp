// The particles as the game wires them, in the running demo level: the
// level data's block and dictionary reach the particle module, its textures
// are bound, and the load part they owe lets the level start; scripts,
// animations and destroyed objects start systems the frame renderer draws;
// the impact tables fill their rows; decals bind their atlas and are drawn.

#include "demo_level_session.h"

#include "actors/projectile.h"
#include "actors/projectile_manager.h"
#include "actors/projectile_params.h"
#include "disctool/demo_particles.h"
#include "framework/level_sections.h"
#include "god/god_level_surface_table.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rp_ptank.h"
#include "platform/rw/rw_gs_kick.h"
#include "framework/instance_registry.h"
#include "levelobjects/particle_editor.h"
#include "levelobjects/particle_trigger.h"
#include "render/decals.h"
#include "render/triggered_particles.h"
#include "render/particle_definitions.h"
#include "render/particle_surface_events.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "render/sprite_particles.h"
#include "script/natives/script_particle_natives.h"
#include "world/animation/entity_anim_services.h"
#include "world/animation/entity_animation.h"
#include "world/entity/entity_services.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ParticleWiring, TheDemoLevelsDefinitionsAreReadBoundAndStartTheLevel) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    EXPECT_TRUE(ParticleLoadPartReported());
    EXPECT_FALSE(session.Log().Contains("particles: the level's files are read without"));

    ASSERT_NE(ParticleTexDictionary(), nullptr);
    const struct {
        const char* name;
        std::uint32_t id;
        const char* texture;
    } demo[] = {{"smoke", kDemoSmokeParticle, "smoke"},
                {"SPARK", kDemoSparkParticle, "spark"},
                {"dust", kDemoDustParticle, "dust"}};
    for (const auto& d : demo) {
        SCOPED_TRACE(d.name);
        const ParticleDefinition* byName = FindParticleDefinitionByName(d.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(FindParticleDefinition(d.id), byName);
        EXPECT_EQ(byName->texture, RwTexDictionaryFindNamedTexture(ParticleTexDictionary(), d.texture));
        EXPECT_NE(byName->texture, nullptr);
    }
    const ParticleDefinition* smoke = FindParticleDefinition(kDemoSmokeParticle);
    EXPECT_EQ(ParticleSpriteCount(*smoke), 120);  // continuous: 0.5 x 4 s x 60
    EXPECT_LT(ParticleSpriteEndAge(*smoke), 0.0f);
    // The dust is a version-4 record: its middle colour is the average.
    EXPECT_EQ(ParticleMiddleColour(*FindParticleDefinition(kDemoDustParticle)), 0x60967753u);
}

void RunFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

const ParticleSystem* SystemOf(std::uint32_t id) {
    const ParticleDefinition* d = FindParticleDefinition(id);
    for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next)
        if (s->definition == d) return s;
    return nullptr;
}

TEST(ParticleWiring, ScriptsAndAnimationsStartSystemsThatTheRunningGameDraws) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    RunFrames(5);
    // A script's smoke (SpawnParticleAtPosition), jittered about its point on the ground ahead.
    RwMatrix ground;
    RwMatrixSetIdentity(&ground);
    ground.pos = {600.0f, 0.0f, 420.0f};
    ASSERT_NE(GetScriptParticleServices().spawnParticleSystem, nullptr);
    GetScriptParticleServices().spawnParticleSystem(kDemoSmokeParticle, &ground, 0, 1, 0, 0);
    const ParticleSystem* smoke = SystemOf(kDemoSmokeParticle);
    ASSERT_NE(smoke, nullptr);
    EXPECT_LE(std::fabs(smoke->emitter.pos.x - 600.0f), 15.0f);
    EXPECT_LE(std::fabs(smoke->emitter.pos.z - 420.0f), 15.0f);

    // An animation event's burst, through the game's own services.
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos = {640.0f, 20.0f, 400.0f};
    ASSERT_NE(GetEntityAnimServices().spawnParticleSystem, nullptr);
    void* spark = GetEntityAnimServices().spawnParticleSystem(&at, kDemoSparkParticle);
    ASSERT_NE(spark, nullptr);
    ResetSpriteProgramStats();
    RwGsResetKickStats();
    RunFrames(3);
    // Both passes of the frame renderer reach the sprite program, and its quads the screen.
    EXPECT_GE(GetSpriteProgramStats().runs, 2);
    EXPECT_GT(GetSpriteProgramStats().quads, 0);
    EXPECT_GT(RwGsGetKickStats().triangles, 0);

    // A system that follows an attach point of an owner that is not there ends.
    void* follower = GetEntityAnimServices().spawnParticleSystem(&at, kDemoSmokeParticle);
    ASSERT_NE(follower, nullptr);
    ParticleHandle handle;
    ParticleHandle::Set(&handle, static_cast<ParticleSystem*>(follower));
    GetEntityAnimServices().followAttachPoint(follower, 0x7FFF0001u, ParticleFollowAttachPoint, 3);
    RunFrames(2);
    EXPECT_EQ(handle.system, nullptr);
    // The follower the event passes is the one that moves the system.
    void* moved = GetEntityAnimServices().spawnParticleSystem(&at, kDemoSmokeParticle);
    ASSERT_NE(moved, nullptr);
    GetEntityAnimServices().followAttachPoint(
        moved, 0x7FFF0002u,
        [](EntityHandle, std::uint32_t tag, RwMatrix* m) {
            m->pos.y = static_cast<float>(tag);
            return 1;
        },
        77);
    RunFrames(1);
    EXPECT_EQ(static_cast<ParticleSystem*>(moved)->emitter.pos.y, 77.0f);

    // A destroyed object's particles at its position.
    const int before = ActiveParticleSystemCount();
    const RwV3d where{500.0f, 0.0f, 300.0f};
    GetEntityServices().spawnParticles(kDemoDustParticle, &where);
    EXPECT_EQ(ActiveParticleSystemCount(), before + 1);
}

TEST(ParticleWiring, DecalsBindTheirAtlasAndAreDrawnByTheEffectsPass) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    RunFrames(5);
    ASSERT_NE(DecalTank(), nullptr);
    RwMatrix hit;
    RwMatrixSetIdentity(&hit);
    hit.pos = {600.0f, 0.0f, 300.0f};
    AddDecal(&hit, 6, 0);
    EXPECT_EQ(DecalCount(), 1);
    float u = 0, v = 0;
    DecalAtlasOrigin(0, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    RunFrames(3);
    EXPECT_EQ(DecalState(0), 2);
    EXPECT_EQ(RpPTankAtomicGetActiveParticlesCount(DecalTank()), 1);
    // The level's impact tables filled the rows at its preload: a bullet
    // off surface 1 raises counted sparks and dust.
    EXPECT_EQ(ParticleImpactRowCount(0), 2);
    const int counted = CountedParticleSystemCount();
    EXPECT_EQ(SpawnSurfaceImpact(0, 1, &hit, 0), 1);
    EXPECT_EQ(CountedParticleSystemCount(), counted + 2);
    EXPECT_EQ(SpawnSurfaceImpact(0, 5, &hit, 0), 0);
    EXPECT_EQ(SpawnSurfaceImpact(4, 1, &hit, 0), 0);
}

TEST(ParticleWiring, ABulletThatHitsTheWallRaisesItsSurfacesEffectsAndLeavesAMark) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    for (int frame = 0; frame < 40 && !(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)); ++frame)
        RunFrames(1);
    // The surface materials filled the rows: each surface its key of the
    // impact tables and its decal cell.
    for (int surface = 0; surface < 2; ++surface) {
        const GodSurfaceRow* row = LevelSurfaceRow(surface);
        ASSERT_NE(row, nullptr) << surface;
        EXPECT_EQ(row->value3, surface);
        EXPECT_EQ(row->value4, kDemoDecalCells[surface]);
        EXPECT_EQ(row->value2, -1) << "the sound index is left out";
    }
    // A bullet along z at the middle section's wall, whose surface is 1.
    ProjectileParams params;
    params.kind = 1;
    params.damage = 10.0f;
    RwMatrix from;
    RwMatrixSetIdentity(&from);
    from.pos = {600.0f, 100.0f, 250.0f};
    const RwV3d velocity{0.0f, 0.0f, 30.0f};
    ClearEffectRequestLog();
    ASSERT_NE(ProjectileManager::Spawn(0x202, nullptr, &from, &velocity, 0, &params, nullptr), nullptr);
    const int before = DecalCount();
    for (int frame = 0; frame < 30 && DecalCount() == before; ++frame) RunFrames(1);
    ASSERT_EQ(DecalCount(), before + 1);
    const RwMatrix* mark = DecalMatrix(DecalHead() == 0 ? kDecals - 1 : DecalHead() - 1);
    EXPECT_NEAR(mark->pos.z, 390.0f, 2.0f) << "on the wall's face";
    bool impact = false, decal = false;
    for (const std::string& line : EffectRequestLines()) {
        impact = impact || line.rfind("impact 0:1 at", 0) == 0;
        decal = decal || line.rfind("decal " + std::to_string(kDemoDecalCells[1]) + " at", 0) == 0;
    }
    EXPECT_TRUE(impact) << "the sparks and dust of surface 1";
    EXPECT_TRUE(decal);
    RunFrames(3);
    EXPECT_GE(RpPTankAtomicGetActiveParticlesCount(DecalTank()), 1) << "the mark is drawn";
    // Its quad lies on the wall: both of its axes across the wall's normal.
    const int index = DecalHead() == 0 ? kDecals - 1 : DecalHead() - 1;
    RpPTankLockStruct lock{};
    ASSERT_TRUE(RpPTankAtomicLock(DecalTank(), &lock, rpPTANKDFLAGMATRIX, rpPTANKLOCKREAD));
    const auto* quad = reinterpret_cast<const RwMatrix*>(lock.data + static_cast<std::ptrdiff_t>(index) * lock.stride);
    EXPECT_NEAR(quad->right.z, 0.0f, 1e-3f);
    EXPECT_NEAR(quad->up.z, 0.0f, 1e-3f);
    EXPECT_NEAR(quad->right.x * quad->right.x + quad->right.y * quad->right.y, 100.0f, 1e-2f) << "10 units wide";
    RpPTankAtomicUnlock(DecalTank());
    EXPECT_LT(mark->pos.z, 390.0f) << "a unit out of the wall, toward the shooter";
}

TEST(ParticleWiring, TheFrameTickAgesTheSystemsAndAFiniteOneEndsByItself) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    RwMatrix at{};
    at.pos = {600.0f, 0.0f, 100.0f};
    ParticleSystem* smoke = SpawnParticleSystemByName("smoke", &at, 0, 0, 0, 0);
    ParticleSystem* spark = SpawnParticleSystem(kDemoSparkParticle, &at, 1, 1, 0, 0);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->emitter.pos.x, 600.0f);  // counted: never jittered
    ParticleHandle sparkHandle;
    ParticleHandle::Set(&sparkHandle, spark);
    // The spark lasts 0.25 s and its particles 0.8 s: gone after 1.15 s, 69 frames.
    for (int frame = 0; frame < 90; ++frame) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
    EXPECT_EQ(sparkHandle.system, nullptr);
    EXPECT_TRUE(smoke->flags & kParticleUpdated);
    // Continuous: from its lifetime on, a 1/60 s step for each frame the game ran.
    EXPECT_GT(smoke->age, 4.0f + 69.0f / 60.0f);
    EXPECT_LE(smoke->age, 4.0f + 90.0f / 60.0f + 1e-3f);
}

TEST(ParticleWiring, TheLevelsParticleObjectsAndScriptStartTheirEffectsAsTheGameRuns) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    RunFrames(5);
    // The editor's smoke started with the game, from its own definition.
    auto* editor = dynamic_cast<ParticleEditor*>(InstanceRegistryFind(InstanceId{{0x64, 0, 0, 1}}));
    ASSERT_NE(editor, nullptr);
    bool smoke = false;
    for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) smoke |= s->definition == &editor->LiveDefinition();
    EXPECT_TRUE(smoke);
    // The named fire burns where its object stands.
    ASSERT_NE(InstanceRegistryFind(InstanceId{{0x65, 0, 0, 1}}), nullptr) << "the named particle object";
    ASSERT_NE(FindParticleDefinition(kDemoFireParticle), nullptr);
    const ParticleSystem* fire = SystemOf(kDemoFireParticle);
    ASSERT_NE(fire, nullptr);
    EXPECT_NEAR(fire->emitter.pos.y, 160.0f, 1e-3f);
    // The particle trigger's repeating slot throws sparks inside its sphere,
    // from when its script asks for its entity half a second in.
    auto* trigger = dynamic_cast<ParticleTrigger*>(InstanceRegistryFind(InstanceId{{0x66, 0, 0, 1}}));
    ASSERT_NE(trigger, nullptr);
    for (int frame = 0; frame < 60 && !trigger->Emitter(0); ++frame) RunFrames(1);
    ASSERT_NE(trigger->Emitter(0), nullptr);
    // Stone debris, a mesh system of the level's mesh block, rides along.
    ASSERT_NE(FindParticleMesh("debris"), nullptr);
    ASSERT_NE(trigger->Emitter(0)->nextFollower, nullptr);
    EXPECT_EQ(trigger->Emitter(0)->nextFollower->slot, 1);
    EXPECT_EQ(trigger->Emitter(1), nullptr) << "a follower is not kept in its slot";
    bool debris = false;
    // The trigger's sparks, inside its sphere, at some frame of its repeats
    // (when they come depends on the random draws of everything before).
    bool sparksInside = false;
    std::string seen;
    for (int frame = 0; frame < 130; ++frame) {
        RunFrames(1);
        for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) {
            debris |= (s->flags & kParticleMesh) && s->mesh.model == FindParticleMesh("debris") && s->mesh.live > 0;
            if (s->definition != FindParticleDefinition(kDemoSparkParticle) || (s->flags & kParticleCounted)) continue;
            const RwV3d& p = s->emitter.pos;
            if (std::fabs(p.x - 530.0f) <= 40.0f && std::fabs(p.z - 300.0f) <= 40.0f)
                sparksInside = true;
            else if (seen.size() < 200)
                seen += " (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
        }
    }
    EXPECT_TRUE(debris);
    EXPECT_GE(trigger->Emitter(0)->repeatsDone, 2);
    EXPECT_TRUE(sparksInside) << "sparks only elsewhere:" << seen;
    // The level script plays a bullet's impact on the wall every half second
    // (counted dust) and a shell's at two seconds (counted sparks and dust).
    bool wallDust = false;
    for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next)
        wallDust |= (s->flags & kParticleCounted) && s->emitter.pos.z == 386.0f;
    EXPECT_TRUE(wallDust);
    // The script's DestroyParticle removes what the trigger made.
    ASSERT_NE(GetScriptParticleServices().destroyEmitters, nullptr);
    GetScriptParticleServices().destroyEmitters(trigger);
    EXPECT_EQ(trigger->Emitter(0), nullptr);
    EXPECT_EQ(TriggeredParticleCount(), 0);
}

}  // namespace
