/*
 * Builds a small shooting range for projectile tests on top of the collision fixture. SetUp
 * readies the effect particles, the projectile pools, the clock and a surface table; Target and
 * AddWalls then put boxes and walls into slot 0. Fire spawns a shot from the shared m_params, Fly
 * moves it and the clock, and the effects asked for are read back from the request log. TearDown
 * ends the projectiles first and the collision worlds last.
 */
#include "projectile_fixture.h"

#include "actors/effect_particle_ids.h"
#include "actors/projectile_manager.h"
#include "actors/projectiles.h"
#include "actors/projectile_services.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "god/god_level_surface_table.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_matrix.h"
#include "render/particles.h"
#include "world/entity/entity_class_sizes.h"

#include <new>

namespace {

// Constructed before the tests run, this records the target's console size next to its real size
// here; Create allocates by the console size.
const EntityClassSizeRegistrar kShotTargetSize("ShotTarget", ShotTarget::kConsoleSize, sizeof(ShotTarget));

RpAtomic* FlagAtomic(RpAtomic* atomic, void*) {
    SetAtomicFlag(atomic, 1);
    // Returning the atomic keeps RpClumpForAllAtomics going; a null would stop it at the first
    // one.
    return atomic;
}

}  // namespace

ShotTarget* ShotTarget::Create(RpClump* clump, std::uint32_t kind) {
    void* memory = GameEntity::Allocate(kConsoleSize, 0, 0);
    if (!memory) return nullptr;
    auto* e = new (memory) ShotTarget();
    e->SetKindWord(kind);
    GameEntity::AddToList(e, eListAnimatedBG);
    e->m_queryMask = 0xFFFFFFFF;
    e->SetState(eEntityCollision);
    RpClumpForAllAtomics(clump, FlagAtomic, nullptr);
    // The entity takes the clump's own frame as its root, so moving one moves the other.
    e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
    e->m_collisionClump.Set(clump);
    e->m_collisionClump.SetOwner(e);
    e->m_hitTestMode = 2;
    // The same object serves as both the entity and its weapon holder; the destructor takes the
    // registration back.
    RegisterWeaponHolder(e, e);
    return e;
}

ShotTarget::~ShotTarget() { UnregisterWeaponHolder(this); }

void ProjectileTest::SetUp() {
    CollisionTest::SetUp();
    using namespace effect_particles;
    m_particles.emplace(std::initializer_list<std::uint32_t>{
        kHit, kFleshBurst, kFleshSpray[0], kFleshSpray[1], kFleshStreak, kFleshPuff, kBlast[0], kBlast[1], kBlast[2],
        kBlast[3], kGrenadeBlast[0], kGrenadeBlast[1], kGrenadeBlast[2], kHeavyBlast[0], kHeavyBlast[1],
        kHeavyBlast[2], kHeavyBlast[3], kHeavyBlast[4], kHeavyBlast[5]});
    ProjectilesInit();
    GameTime = 100.0f;
    ClearEffectRequestLog();
    ASSERT_TRUE(LevelSurfaceTableMake(60, 60));
    // The three ranges do not overlap, so a number in the effect log names both the surface and
    // the column: surface 7 gives sound 7, particles 107 and decal 207.
    for (int s = 0; s < 60; ++s) {
        GodSurfaceRow* row = LevelSurfaceRow(s);
        row->value2 = s;        // impact sound index
        row->value3 = 100 + s;  // impact particles
        row->value4 = 200 + s;  // decal
    }
    m_params = ProjectileParams{};
    m_params.damage = 25.0f;
}

void ProjectileTest::TearDown() {
    ProjectilesLevelEnd();
    // Assigning a fresh value drops whatever services a test put in.
    GetProjectileServices() = ProjectileServices{};
    LevelSurfaceTableFree();
    ClearEffectRequestLog();
    ClearParticleMeshes();
    m_particles.reset();
    GameTime = 0.0f;
    CollisionTest::TearDown();
}

ShotTarget* ProjectileTest::Target(const RwV3d& position, float half, std::uint32_t kind) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(half));
    desc.frames[0].pos = position;
    desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    RpClump* clump = ReadClump(desc);
    ShotTarget* e = ShotTarget::Create(clump, kind);
    RpWorldAddClump(GetSectionSlotWorld(0), clump);
    return e;
}

RpWorld* ProjectileTest::AddWalls(const std::vector<std::pair<float, std::uint32_t>>& walls) {
    rwwriter::WorldDesc desc;
    for (const auto& w : walls) {
        rwwriter::MaterialDesc m;
        m.surface = w.second;
        desc.materials.push_back(m);
    }
    // The list is empty when no walls were asked for, and the world then still gets one default
    // material.
    if (desc.materials.empty()) desc.materials.emplace_back();
    // Materials were added in wall order, so wall i uses material i and with it that wall's
    // surface.
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const float z = walls[i].first;
        rwwriter::AddQuad(desc, {-500, -500, z}, {500, -500, z}, {500, 500, z}, {-500, 500, z},
                          static_cast<std::uint16_t>(i));
    }
    // The upper corner comes first in an RwBBox. Walls have to lie within 3000 of the origin to be
    // inside it.
    desc.box = RwBBox{{3000, 3000, 3000}, {-3000, -3000, -3000}};
    return AddWorld(desc, 0);
}

void ProjectileTest::Fly(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves after the update: from 100, three frames update at 100, 101 and 102 and
        // leave it at 103.
        ProjectilesUpdate(1.0f);
        GameTime += 1.0f;
    }
}

Projectile* ProjectileTest::Fire(const RwV3d& from, float speed, std::uint32_t flags, GameEntity* shooter, int kind) {
    // The kind is written into the fixture's own parameters on each call, while changes a test
    // made to the other fields, such as damage, carry over to the shot.
    m_params.kind = kind;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = from;
    const RwV3d v{0.0f, 0.0f, speed};
    return ProjectileManager::Spawn(flags, shooter, &m, &v, 0, &m_params, nullptr);
}

std::vector<std::string> ProjectileTest::Effects() { return EffectRequestLines(); }

int ProjectileTest::CountEffects(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : EffectRequestLines())
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}
