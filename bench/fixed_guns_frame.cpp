// One frame of the level's fixed guns over the demo level's section
// collision worlds, beside the same frame's sight and ground rays tested
// against every triangle of the level:
//   BM_FixedGunsFrame: 40 projectile generators (24 direct-fire guns that
//     test their line of sight to the nearest enemy before each shot, 16
//     mortars walking their fire onto it in stages) among 64 soldiers
//     (their update and post-update), 16 mounted guns held and fired by 16
//     of those soldiers, 8 pulse zones of 16 members each (4 damaging
//     every frame, 4 running a barrage that strikes every 182 frames) and
//     the puppets on ping-pong splines (half walking by speed, half by
//     animation, standing on the ground by a probe each frame); every
//     generator and gun shoots in every frame it may;
//   BM_FixedGunsRays / BM_SightGroundRaysBruteForce: the rays that frame
//     casts (each direct gun's sight line to its aim, each animation-driven
//     puppet's ground probe and each barrage strike's), through the level's
//     line-of-sight test and ground finder, and each tested against every
//     triangle of the worlds with no sector walk and no surface filter.
// The rest of the frame (the soldiers' and guns' updates, the zones, the
// puppets' walk) has no independent reference: BM_FixedGunsFrame stands
// alone, its share of a 60 Hz frame its measure.
// Of the 32 puppets asked for, 16 are made: each takes a body animation
// object of the pool that holds 16 (the mounted guns draw from it too; made
// after the puppets, they go without). The soldiers' sight of each other is
// AI vision's (measured by its own benchmark): the gun users fire without
// it. The shots are let go between frames (the bullets' flight is measured
// by the projectile benchmark); the counter frame_share_percent is the
// frame's share of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "actors/puppets/gimp_entity.h"
#include "actors/defs/mounted_weapon_def.h"
#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/mounted/mounted_weapon_objects.h"
#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "actors/projectiles/generators/projectile_generators.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/perception/ai_vision.h"
#include "ai/controller/ai_data.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "core/host_log.h"
#include "bench_engine.h"
#include "bench_paths.h"
#include "bench_soldiers.h"
#include "demo_section_worlds.h"
#include "framework/anim_textures.h"
#include "framework/attribute_packet.h"
#include "framework/game_clock.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/zones/pulse_zone.h"
#include "levelobjects/zones/pulse_zone_trigger.h"
#include "levelobjects/zones/pulse_zones.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_frame.h"
#include "render/particles.h"
#include "world/animation/anim_system.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_records.h"
#include "world/collision/collision_stats.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

// Heap allocations made while the frame runs (the hot path should make none).
namespace {
bool g_countAllocations = false;
std::int64_t g_allocations = 0;
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
    if (g_countAllocations) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kDirectGenerators = 24;
constexpr int kArcGenerators = 16;
constexpr int kGenerators = kDirectGenerators + kArcGenerators;
constexpr int kSoldiers = 64;
constexpr int kGuns = 16;
constexpr int kZones = 8;
constexpr int kPuppets = 32;
constexpr int kDamageZones = 4;
constexpr int kMembers = PulseZone::kMembers;
// A barrage zone warns, strikes 181 frames later, and warns again the
// frame after: one strike in 182 frames.
constexpr int kStrikePeriod = 182;
constexpr int kStrikeFrame = 181;
// Room for the soldiers and the guns in whichever pools their sizes pick.
constexpr std::int32_t kPoolCounts[kEntityPoolCount] = {96, 96, 96, 96, 96, 96, 96, 96, 96};

struct Triangle {
    RwV3d v[3];
};

// Level objects are built in place, as the level's instance block holds them.
template <typename T>
struct Room {
    alignas(T) unsigned char bytes[sizeof(T)];
};

template <typename T>
T* Place(Room<T>* room, const RwV3d& at, const char* className, std::uint32_t n) {
    T* object = new (room->bytes) T();
    const CmdBytes bytes = LevelObjectWriter(className, CmdId16{0, 0, 5, n}).At(at.x, at.y, at.z).Bytes();
    object->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    return object;
}

void Deliver(const GodRecordTree& tree) {
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(tree, bytes);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

GodID LoadBoxModel(const std::string& key, float half) {
    const bankwriter::ModelDesc model = bankwriter::BoxModel(key, half, "cloth");
    GodAssetRequest(bankwriter::ModelId(model), GodClump::kType, nullptr, nullptr, nullptr);
    Deliver(bankwriter::ModelRecords(model));
    return bankwriter::ModelId(model);
}

// The puppet's character: a box body and a box head, of kind 1 (side 1).
GodID LoadPuppetCharacter() {
    const std::string key = "Bench+FixedGuns+Puppet";
    const GodID body = LoadBoxModel(key + "+Body", 40.0f);
    const GodID head = LoadBoxModel(key + "+Head", 10.0f);
    const GodID id = GodKey(key);
    GodAssetRequest(id, GodCharacterDef::kType, nullptr, nullptr, nullptr);
    GodRecordTree tree(id, GodBodies::Refs({{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")},
                                            {7, GodKey(key + "+Kind")}}));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, body}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, head}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), 1));
    Deliver(tree);
    return id;
}

// The mounted gun's model: a mount and its "weapon" part on a pivot 40 up.
GodID LoadGunModel() {
    bankwriter::ModelDesc model;
    model.key = "Bench+FixedGuns+Gun";
    rwwriter::ClumpDesc& c = model.geometry;
    rwwriter::FrameDesc pivot;
    pivot.pos = RwV3d{0.0f, 40.0f, 0.0f};
    pivot.parent = 0;
    c.frames.push_back(pivot);
    rwwriter::GeometryDesc mount = rwwriter::BoxGeometry(5.0f);
    mount.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"mount"}});
    rwwriter::GeometryDesc barrel = rwwriter::BoxGeometry(3.0f);
    barrel.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"weapon"}});
    c.geometries = {mount, barrel};
    c.atomics = {rwwriter::AtomicDesc{0, 0, 0x05}, rwwriter::AtomicDesc{1, 1, 0x05}};
    const GodID id = bankwriter::ModelId(model);
    GodAssetRequest(id, GodClump::kType, nullptr, nullptr, nullptr);
    Deliver(bankwriter::ModelRecords(model));
    return id;
}

struct Fixture {
    int sections = 0;
    std::vector<Triangle> triangles;
    std::vector<SoldierEntity*> soldiers;
    std::vector<MountedWeaponEntity*> guns;
    std::vector<ProjectileGenerator*> generators;
    std::vector<PulseZone*> zones;
    Room<ProjectileGeneratorTrigger> generatorRoom[kGenerators];
    Room<MountedWeaponTrigger> gunRoom[kGuns];
    Room<PulseZoneTrigger> zoneRoom[kZones];
    Room<GimpTrigger> puppetRoom[kPuppets];
    Room<SplinePath> pathRoom[kPuppets];
    ProjectileGeneratorTrigger* generatorTriggers[kGenerators] = {};
    MountedWeaponTrigger* gunTriggers[kGuns] = {};
    PulseZoneTrigger* zoneTriggers[kZones] = {};
    GimpTrigger* puppetTriggers[kPuppets] = {};
    SplinePath* paths[kPuppets] = {};
    std::vector<GimpEntity*> puppets;
    MountedWeaponDef savedDef;
    std::mt19937 random{11};
    bool ok = false;

    Fixture() {
        // The level's diagnostic lines go where the program's --log sends them.
        HostLogOpen("/dev/null");
        StartModelEngine();
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds();
        sections = static_cast<int>(worlds.size());
        // The reference's triangles without their normals, which it does not read.
        for (const SectionTriangle& t : SectionTriangles(worlds)) triangles.push_back(Triangle{{t.v[0], t.v[1], t.v[2]}});
        ModelRegisterGodRecords();
        GodAssetPoolsInit();
        TexDictListInit();
        AnimTexturesInit();
        GameEntityPoolsInit(kPoolCounts);
        AIData::Start();
        AnimSystemStart();
        ProjectilesInit();
        ProjectilesLevelStart();
        ProjectileGeneratorsInit();
        PulseZones::LevelStart();
        FrameTime = 1.0f;
        if (sections == 0) return;
        const float width = 400.0f * static_cast<float>(sections);
        std::uniform_real_distribution<float> x(40.0f, width - 40.0f), z(40.0f, 360.0f);

        for (int i = 0; i < kSoldiers; ++i) {
            const RwV3d at{x(random), 5.0f, z(random)};
            SoldierEntity* s = MakeBenchSoldier(1 + i % 2, at);
            if (!s) return;
            // Hard enough to outlive the zones' pulses and strikes.
            s->SetHitPoints(1 << 30);
            s->m_ai.Attach(s);
            // A target for the generators.
            s->m_ai.SetStateBit(38, true);
            GameEntity::AddToList(s, s->Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
            soldiers.push_back(s);
        }

        // The puppets walk ping-pong splines across the sections: half by
        // speed, half by animation (those stand on the ground by a probe
        // each frame). Each takes a body animation object of the pool the
        // mounted guns draw from too; those made first have them.
        const GodID character = LoadPuppetCharacter();
        for (int i = 0; i < kPuppets; ++i) {
            const RwV3d a{x(random), 5.0f, z(random)}, b{x(random), 5.0f, z(random)};
            const RwV3d points[3] = {a, RwV3d{(a.x + b.x) * 0.5f, 5.0f, (a.z + b.z) * 0.5f + 40.0f}, b};
            paths[i] = PlaceReversingPath(pathRoom[i].bytes, points);
            const bool bySpeed = i % 2 == 0;
            GimpTrigger* t = new (puppetRoom[i].bytes) GimpTrigger();
            const CmdBytes bytes = LevelObjectWriter(GimpTrigger::kClassName, CmdId16{0, 0, 6, static_cast<std::uint32_t>(i + 1)})
                                       .OwnId(2, CmdGodId{character.first, character.second})
                                       .OwnFloat(8, 100.0f)
                                       .OwnU32(16, bySpeed ? 1 : 0)
                                       .OwnU32(17, 1)
                                       .At(a.x, a.y, a.z)
                                       .Bytes();
            t->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
            puppetTriggers[i] = t;
            GimpEntity* puppet = GimpEntity::CreateFromTrigger(t);
            if (!puppet) continue;
            puppet->SetPosition(&a);
            puppet->SetSplinePath(paths[i]);
            puppet->SetSplineGoodToGo(1);
            puppets.push_back(puppet);
        }

        savedDef = *MountedWeaponDef::Get(1);
        MountedWeaponDef& def = *MountedWeaponDef::Get(1);
        def = MountedWeaponDef{};
        def.modelId = LoadGunModel();
        def.projectileSpeed = 60.0f;
        def.shotInterval = 3.0f;
        def.damage = 10;
        def.reloadAmmo = 30;
        def.pitchLimit = 30.0f;
        def.yawLimit = 60.0f;
        def.boundsSize = 20.0f;
        def.spread = 1.0f;
        for (int i = 0; i < kGuns; ++i) {
            // Each gun is held by a soldier of side 1 aiming at one of side 2.
            SoldierEntity* user = soldiers[static_cast<std::size_t>(2 * i)];
            SoldierEntity* target = soldiers[static_cast<std::size_t>(2 * i + 1)];
            MountedWeaponTrigger* t = Place(&gunRoom[i], *user->GetPosition(), "MountedWeaponTrigger",
                                            static_cast<std::uint32_t>(i + 1));
            t->m_kind = 1;
            t->m_usableBy = 7;
            t->m_npcAmmo = 30;
            gunTriggers[i] = t;
            MountedWeaponEntity* gun = MountedWeaponEntity::Create(t);
            if (!gun) return;
            gun->SetPosition(user->GetPosition());
            gun->AttachNPC(user);
            gun->m_fireWithoutSight = 1;
            StoreEntityHandle(&user->m_ai.m_target, target);
            guns.push_back(gun);
        }

        for (int i = 0; i < kGenerators; ++i) {
            const bool direct = i < kDirectGenerators;
            const RwV3d at{x(random), direct ? 60.0f : 20.0f, z(random)};
            ProjectileGeneratorTrigger* t = Place(&generatorRoom[i], at, ProjectileGeneratorTrigger::kClassName,
                                                  static_cast<std::uint32_t>(100 + i));
            t->m_generatorType = direct ? 0 : 1;
            t->m_side = 1 + i % 2;
            t->m_targetMode = 1;
            t->m_shotInterval = 1.0f;
            t->m_clipSize = 1000000;
            t->m_burstMin = t->m_burstMax = 1000000;
            t->m_damage = 1.0f;
            t->m_coneHorizontal = t->m_coneVertical = -1.0f;
            if (direct) {
                t->m_muzzleSpeed = 60.0f;
                t->m_lineOfSightCheck = 1;
                t->m_spreadYaw = t->m_spreadPitch = 2.0f;
            } else {
                t->m_muzzleSpeed = 40.0f;
                t->m_gravity = -1.0f;
                t->m_highArc = 1;
                t->m_blastRadius = 150.0f;
                // Three stages walking onto the target, then direct fire.
                for (int s = 0; s < ProjectileGeneratorTrigger::kStages; ++s) {
                    t->m_stageRadius[s] = 300.0f - 100.0f * static_cast<float>(s);
                    t->m_stageShotsMin[s] = 2;
                    t->m_stageShotsMax[s] = 4;
                }
                t->m_walkStepMin = 10.0f;
                t->m_walkStepMax = 30.0f;
                t->m_walkTurn = 10.0f;
                t->m_burstMin = 3;
                t->m_burstMax = 5;
            }
            generatorTriggers[i] = t;
            ProjectileGenerator* g = ProjectileGenerator::FromHandle(ProjectileGenerator::Create(t));
            if (!g) return;
            g->Manipulate(1);
            generators.push_back(g);
        }

        for (int i = 0; i < kZones; ++i) {
            SoldierEntity* first = soldiers[static_cast<std::size_t>(i * kSoldiers / kZones)];
            PulseZoneTrigger* t =
                Place(&zoneRoom[i], *first->GetPosition(), PulseZoneTrigger::kClassName, static_cast<std::uint32_t>(200 + i));
            t->mode = i < kDamageZones ? 0 : 1;
            t->pulseCount = -1;
            t->interval = 0.0f;
            t->userData1 = 1;
            t->userData2 = 300;
            zoneTriggers[i] = t;
            PulseZone* zone = PulseZones::FindById(PulseZones::Create(t));
            if (!zone) return;
            // Every zone full: 16 soldiers each, each soldier in two zones.
            for (int m = 0; m < kMembers; ++m)
                zone->AddEntity(soldiers[static_cast<std::size_t>((i * kSoldiers / kZones + m * 4) % kSoldiers)]);
            if (zone->MemberCount() != kMembers) return;
            zones.push_back(zone);
        }
        ok = static_cast<int>(generators.size()) == kGenerators && static_cast<int>(guns.size()) == kGuns;
    }

    ~Fixture() {
        PulseZones::LevelStop();
        ProjectileGeneratorsLevelEnd();
        ProjectilesLevelEnd();
        EntitySystemShutdown();
        for (GimpTrigger* t : puppetTriggers)
            if (t) t->~GimpTrigger();
        for (SplinePath* p : paths) DestroyPlacedPath(p);
        AnimSystemStop();
        for (PulseZoneTrigger* t : zoneTriggers)
            if (t) t->~PulseZoneTrigger();
        for (ProjectileGeneratorTrigger* t : generatorTriggers)
            if (t) t->~ProjectileGeneratorTrigger();
        for (MountedWeaponTrigger* t : gunTriggers)
            if (t) t->~MountedWeaponTrigger();
        *MountedWeaponDef::Get(1) = savedDef;
        AIData::Shutdown();
        GodAssetPoolsShutdown();
        AnimTexturesShutdown();
        TexDictListShutdown();
        StopDemoSectionWorlds(sections);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // What the frame leaves behind that the game lets go elsewhere: the
    // shots (the projectile update) and the stand-ins' records.
    static void LetGo() {
        ProjectileManager::ReleaseAll();
        RecordingSound().log.clear();
        ClearEffectRequestLog();
    }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_FixedGunsFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the demo level's sections or the entities are missing");
        return;
    }
    double total = 0.0, generators = 0.0, soldiers = 0.0, guns = 0.0, zones = 0.0, puppets = 0.0;
    std::int64_t shots = 0, worldQueries = 0, lineQueries = 0;
    g_allocations = 0;
    for (auto _ : state) {
        ResetCollisionCounters();
        g_countAllocations = true;
        const auto t0 = Clock::now();
        ProjectileGeneratorsUpdate(1.0f);
        const auto t1 = Clock::now();
        for (SoldierEntity* s : f.soldiers) {
            s->PreUpdate(1.0f);
            s->Update(1.0f);
            s->PostUpdate(1.0f);
        }
        const auto t2 = Clock::now();
        for (MountedWeaponEntity* g : f.guns) {
            // What the user's script does on "OKToFireMountedWeapon".
            g->SetTriggerHeld(1);
            g->PreUpdate(1.0f);
            g->Update(1.0f);
            g->PostUpdate(1.0f);
        }
        const auto t3 = Clock::now();
        PulseZones::Tick(1.0f);
        const auto t4 = Clock::now();
        for (GimpEntity* g : f.puppets) {
            g->PreUpdate(1.0f);
            g->Update(1.0f);
            g->PostUpdate(1.0f);
        }
        RwFrameSyncDirty();
        ++FrameCount;
        const auto t5 = Clock::now();
        g_countAllocations = false;
        state.SetIterationTime(Seconds(t0, t5));
        total += Seconds(t0, t5);
        generators += Seconds(t0, t1);
        soldiers += Seconds(t1, t2);
        guns += Seconds(t2, t3);
        zones += Seconds(t3, t4);
        puppets += Seconds(t4, t5);
        shots += ProjectileManager::LiveCount(0) + ProjectileManager::LiveCount(7);
        worldQueries += GetCollisionStats().worldQueries;
        lineQueries += GetCollisionStats().lineQueries;
        Fixture::LetGo();
    }
    const double n = static_cast<double>(state.iterations());
    const auto share = [&](double seconds) { return seconds / n / (1.0 / 60.0) * 100.0; };
    state.counters["frame_share_percent"] = share(total);
    state.counters["generators_share_percent"] = share(generators);
    state.counters["soldiers_share_percent"] = share(soldiers);
    state.counters["guns_share_percent"] = share(guns);
    state.counters["zones_share_percent"] = share(zones);
    state.counters["puppets_share_percent"] = share(puppets);
    state.counters["puppets"] = static_cast<double>(f.puppets.size());
    state.counters["shots/frame"] = static_cast<double>(shots) / n;
    state.counters["worldQueries/frame"] = static_cast<double>(worldQueries) / n;
    state.counters["lineQueries/frame"] = static_cast<double>(lineQueries) / n;
    state.counters["allocations/frame"] = static_cast<double>(g_allocations) / n;
    int alive = 0;
    for (SoldierEntity* s : f.soldiers) alive += s->HasState(eEntityDead) ? 0 : 1;
    state.counters["soldiers_alive"] = alive;
}
BENCHMARK(BM_FixedGunsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Whether the segment crosses any triangle (a sight line stops at the first).
bool AnyHit(const std::vector<Triangle>& triangles, const RwLine& line) {
    for (const Triangle& t : triangles) {
        RwReal param = 0.0f;
        if (RpCollisionLineTriangleTest(&line, &t.v[0], &t.v[1], &t.v[2], &param)) return true;
    }
    return false;
}

// The nearest crossing of the segment over every triangle.
bool NearestHit(const std::vector<Triangle>& triangles, const RwLine& line, float* best) {
    bool hit = false;
    for (const Triangle& t : triangles) {
        RwReal param = 0.0f;
        if (RpCollisionLineTriangleTest(&line, &t.v[0], &t.v[1], &t.v[2], &param) && param < *best) {
            *best = param;
            hit = true;
        }
    }
    return hit;
}

// The rays a frame casts: each direct gun's sight line to its aim (with
// its target), each barrage strike's ground probe and each puppet that
// walks by animation's ground probe.
struct FrameRays {
    std::vector<RwLine> sight;
    std::vector<GameEntity*> sightTargets;
    std::vector<RwLine> ground;     // the strikes', every kStrikePeriod frames
    std::vector<RwV3d> groundFrom;  // their points, as FindGroundHeight takes them
    std::vector<RwLine> standing;   // the puppets', every frame
    std::vector<RwV3d> standingFrom;
};

FrameRays RaysOf(Fixture& f) {
    FrameRays r;
    // The direct guns' sight lines, from their triggers to where they aim
    // once they have found their targets.
    for (int i = 0; i < 3; ++i) {
        ProjectileGeneratorsUpdate(1.0f);
        Fixture::LetGo();
    }
    for (int i = 0; i < kDirectGenerators; ++i) {
        const ProjectileGenerator* g = f.generators[static_cast<std::size_t>(i)];
        if (!g->Target()) continue;
        r.sight.push_back(RwLine{f.generatorTriggers[i]->Position(), g->m_aim});
        r.sightTargets.push_back(g->Target());
    }
    // Each barrage strike's ground probe: from 60 above the point 500 over
    // its first member down to 1000 below that point.
    for (PulseZone* zone : f.zones) {
        if (zone->mode != 1) continue;
        const GameEntity* member = zone->Member(0);
        const RwV3d* at = member ? const_cast<GameEntity*>(member)->GetPosition() : nullptr;
        const RwV3d& p = zone->Position();
        const float y = (at ? at->y : p.y) + 500.0f;
        r.ground.push_back(RwLine{{p.x, y + 60.0f, p.z}, {p.x, y - 1000.0f, p.z}});
        r.groundFrom.push_back(RwV3d{p.x, y, p.z});
    }
    // Each puppet that walks by animation probes the ground below it every
    // frame: from 150 above its feet, 60 higher still, to 1000 below that.
    for (GimpEntity* g : f.puppets) {
        if (!(g->m_splineFlags & GimpEntity::kSplineByAnimation)) continue;
        const RwV3d& p = *g->GetPosition();
        r.standing.push_back(RwLine{{p.x, p.y + 210.0f, p.z}, {p.x, p.y - 850.0f, p.z}});
        r.standingFrom.push_back(RwV3d{p.x, p.y + 150.0f, p.z});
    }
    return r;
}

// The same rays through the level's own queries, as the frame casts them:
// the guns' line-of-sight test and the ground finder.
void BM_FixedGunsRays(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the demo level's sections or the entities are missing");
        return;
    }
    const FrameRays r = RaysOf(f);
    int blocked = 0, grounded = 0;
    std::int64_t frame = 0, rays = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        blocked = 0;
        for (std::size_t i = 0; i < r.sight.size(); ++i)
            blocked += LineOfSightRayTest(&r.sight[i].start, &r.sight[i].end, nullptr, r.sightTargets[i]) ? 0 : 1;
        rays += static_cast<std::int64_t>(r.sight.size() + r.standing.size());
        GroundHeightResult ground;
        for (const RwV3d& p : r.standingFrom)
            grounded += FindGroundHeight(&p, &ground, 1150.0f) != kNoGroundHeight ? 1 : 0;
        if (frame % kStrikePeriod == kStrikeFrame) {
            for (const RwV3d& p : r.groundFrom) grounded += FindGroundHeight(&p, &ground, 100.0f) != kNoGroundHeight ? 1 : 0;
            rays += static_cast<std::int64_t>(r.ground.size());
        }
        ++frame;
        const double seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    benchmark::DoNotOptimize(grounded);
    state.counters["frame_share_percent"] = total / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
    state.counters["rays/frame"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
    state.counters["blocked_sight_lines"] = blocked;
}
BENCHMARK(BM_FixedGunsRays)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SightGroundRaysBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the demo level's sections or the entities are missing");
        return;
    }
    const FrameRays rays0 = RaysOf(f);
    const std::vector<RwLine>& sight = rays0.sight;
    const std::vector<RwLine>& ground = rays0.ground;
    const std::vector<RwLine>& standing = rays0.standing;
    int blocked = 0, grounded = 0;
    std::int64_t frame = 0, rays = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        blocked = 0;
        for (const RwLine& line : sight) blocked += AnyHit(f.triangles, line) ? 1 : 0;
        rays += static_cast<std::int64_t>(sight.size() + standing.size());
        for (const RwLine& line : standing) {
            float best = 1e37f;
            grounded += NearestHit(f.triangles, line, &best) ? 1 : 0;
        }
        if (frame % kStrikePeriod == kStrikeFrame) {
            for (const RwLine& line : ground) {
                float best = 1e37f;
                grounded += NearestHit(f.triangles, line, &best) ? 1 : 0;
            }
            rays += static_cast<std::int64_t>(ground.size());
        }
        ++frame;
        const double seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    benchmark::DoNotOptimize(grounded);
    state.counters["frame_share_percent"] = total / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
    state.counters["rays/frame"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
    state.counters["blocked_sight_lines"] = blocked;
    state.counters["triangles"] = static_cast<double>(f.triangles.size());
}
BENCHMARK(BM_SightGroundRaysBruteForce)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
