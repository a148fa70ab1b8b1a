// The crosshair ray of a frame among 32 soldiers standing over the demo
// level's sections, each with its collision box in its section's world: the
// player's ray query over the section worlds, whose atomics hand their
// soldiers to the crosshair's candidate test (direction, height window,
// lateral tolerance, hit boxes for friends), as the player's update runs
// it. 64 views across the level are taken in turn, one ray a frame.
// Beside it, the brute-force reference in the same run: the same ray
// against every soldier's hit box (the standing box around its root) by
// the plain slab test, the nearest hit kept:
//   BM_CrosshairRay / BM_CrosshairBruteForce.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "actors/player_aiming.h"
#include "actors/player_entity.h"
#include "actors/player_weapon_defs.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "core/settings_record.h"
#include "demo_section_worlds.h"
#include "disctool/demo_player.h"
#include "framework/atomic_flag_plugin.h"
#include "levelobjects/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "rwwriter/clump_writer.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"

namespace {

constexpr int kSoldiers = 32;
constexpr int kViews = 64;
constexpr float kRange = 2000.0f;

RpAtomic* FlagForQueries(RpAtomic* atomic, void*) {
    SetAtomicFlag(atomic, 1);
    return atomic;
}

// A body box 50 wide and 180 high standing on its root.
RpClump* ReadBody(const RwV3d& at) {
    rwwriter::ClumpDesc desc;
    rwwriter::GeometryDesc box = rwwriter::BoxGeometry(1.0f);
    for (RwV3d& v : box.vertices) v = RwV3d{v.x * 25.0f, v.y * 90.0f + 90.0f, v.z * 25.0f};
    desc.geometries.push_back(box);
    desc.frames[0].pos = at;
    desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    const std::vector<std::uint8_t> bytes = rwwriter::WriteClump(desc);
    RwMemory memory{const_cast<RwUInt8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RwUInt32 length = 0;
    RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr);
    RpClump* clump = RpClumpStreamRead(stream, length);
    RwStreamClose(stream, nullptr);
    return clump;
}

struct Fixture {
    PlayerTrigger* trigger = nullptr;
    PlayerEntity* player = nullptr;
    std::vector<SoldierEntity*> soldiers;
    std::vector<RwMatrix> views;
    int sections = 0;

    Fixture() {
        StartCollisionEngine();
        RegisterAtomicSpareWordPlugin();
        RegisterAtomicFlagPlugin();
        ClumpLinkPluginAttach();
        WorldLinkPluginAttach();
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds();
        sections = static_cast<int>(worlds.size());
        GameEntityPoolsInit();
        AIData::Start();
        ProfileDefaults();
        PlayerWeaponDefsInit();
        trigger = new (std::nothrow) PlayerTrigger();
        trigger->m_playerIndex = 0;
        trigger->m_eyeHeights[0] = kDemoPlayerEye;
        trigger->m_collisionHeight = 90.0f;
        trigger->m_collisionRadius = 20.0f;
        trigger->m_carried[0] = kDemoPlayerRifleType;
        trigger->m_startWeapon = kDemoPlayerRifleType;
        // The aiming's tolerances (unmarked, marked near and far) and range.
        trigger->m_aimTuning[9] = std::bit_cast<std::uint32_t>(40.0f);
        trigger->m_aimTuning[10] = std::bit_cast<std::uint32_t>(30.0f);
        trigger->m_aimTuning[11] = std::bit_cast<std::uint32_t>(80.0f);
        trigger->m_aimTuning[12] = std::bit_cast<std::uint32_t>(kRange);
        player = PlayerEntity::Create(trigger);
        player->SetupFromTrigger();
        player->SetKindWord((player->KindWord() & ~7u) | 1u);

        std::mt19937 random(5);
        const float width = 400.0f * static_cast<float>(sections > 0 ? sections : 1);
        std::uniform_real_distribution<float> x(30.0f, width - 30.0f), z(30.0f, 370.0f);
        for (int i = 0; i < kSoldiers; ++i) {
            void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
            if (!memory) break;
            auto* s = new (memory) SoldierEntity();
            // One in four of the player's side: friends take the hit-box test.
            s->SetKindWord(0x20u | (i % 4 == 0 ? 1u : 2u));
            s->SetState(eEntityCollision);
            s->m_queryMask = 0xFFFFFFFF;
            s->m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
            s->m_halfHeight = 90.0f;
            s->m_radius = 25.0f;
            s->SetFlag2(eFlag2HitBoxesBuilt, true);
            const RwV3d at{x(random), 0.0f, z(random)};
            RpClump* clump = ReadBody(at);
            RpClumpForAllAtomics(clump, FlagForQueries, nullptr);
            s->m_rootFrameRef.Set(RpClumpGetFrame(clump));
            s->m_collisionClump.Set(clump);
            s->m_collisionClump.SetOwner(s);
            const int section = std::min(sections - 1, static_cast<int>(at.x / 400.0f));
            RpWorldAddClump(worlds[static_cast<std::size_t>(section)], clump);
            s->m_ai.Attach(s);
            GameEntity::AddToList(s, s->Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
            soldiers.push_back(s);
        }
        // Views from eye height near the level's middle, each toward a
        // soldier's chest, or past it, on a level line.
        std::uniform_real_distribution<float> off(-40.0f, 40.0f);
        for (int i = 0; i < kViews; ++i) {
            const RwV3d* q = soldiers[static_cast<std::size_t>(i % kSoldiers)]->GetPosition();
            RwMatrix m;
            RwMatrixSetIdentity(&m);
            m.pos = RwV3d{width * 0.5f + off(random), 100.0f, 200.0f + off(random)};
            RwV3d at{q->x + off(random) - m.pos.x, 0.0f, q->z + off(random) - m.pos.z};
            const float l = std::sqrt(at.x * at.x + at.z * at.z);
            at = l > 0.0f ? RwV3d{at.x / l, 0.0f, at.z / l} : RwV3d{0.0f, 0.0f, 1.0f};
            m.at = at;
            m.up = RwV3d{0.0f, 1.0f, 0.0f};
            m.right = RwV3d{at.z, 0.0f, -at.x};
            views.push_back(m);
        }
    }
    ~Fixture() {
        soldiers.clear();
        EntitySystemShutdown();
        AIData::Shutdown();
        StopDemoSectionWorlds(sections);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

RwLine Ray(const RwMatrix& view) {
    return RwLine{view.pos, RwV3d{view.pos.x + view.at.x * kRange, view.pos.y + view.at.y * kRange,
                                  view.pos.z + view.at.z * kRange}};
}

void BM_CrosshairRay(benchmark::State& state) {
    Fixture& f = Get();
    int found = 0, frame = 0;
    for (auto _ : state) {
        PlayerAimRecord record;
        record.player = f.player;
        record.range = kRange;
        record.view = f.views[static_cast<std::size_t>(frame++ % kViews)];
        RpIntersection ray{};
        ray.type = rpINTERSECTLINE;
        ray.t.line = Ray(record.view);
        for (int i = 0; i < f.sections; ++i)
            RpWorldForAllAtomicIntersections(GetSectionSlot(i).collision, &ray, PlayerEntity::CrosshairTargetCallback,
                                             &record);
        if (record.target) ++found;
    }
    // The count feeds the counter, which keeps the work: DoNotOptimize on it
    // left it unreadable after the loop.
    state.counters["soldiers"] = kSoldiers;
    state.counters["found_percent"] = 100.0 * found / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrosshairRay)->Unit(benchmark::kMicrosecond);

// The reference: the ray against every soldier's box by the slab test, the
// nearest kept.
void BM_CrosshairBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    std::vector<RwV3d> roots;
    for (SoldierEntity* s : f.soldiers) roots.push_back(*s->GetPosition());
    int found = 0, frame = 0;
    for (auto _ : state) {
        const RwLine line = Ray(f.views[static_cast<std::size_t>(frame++ % kViews)]);
        const float d[3] = {line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
        const float o[3] = {line.start.x, line.start.y, line.start.z};
        float best = 2.0f;
        int nearest = -1;
        for (std::size_t n = 0; n < roots.size(); ++n) {
            const RwV3d& r = roots[n];
            const float lo[3] = {r.x - 25.0f, r.y, r.z - 25.0f};
            const float hi[3] = {r.x + 25.0f, r.y + 180.0f, r.z + 25.0f};
            float t0 = 0.0f, t1 = 1.0f;
            bool miss = false;
            for (int k = 0; k < 3 && !miss; ++k) {
                if (std::fabs(d[k]) < 1e-12f) {
                    miss = o[k] < lo[k] || o[k] > hi[k];
                    continue;
                }
                float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
                miss = t0 > t1;
            }
            if (!miss && t0 < best) {
                best = t0;
                nearest = static_cast<int>(n);
            }
        }
        if (nearest >= 0) ++found;
    }
    // The count feeds the counter, which keeps the work: DoNotOptimize on it
    // left it unreadable after the loop.
    state.counters["soldiers"] = kSoldiers;
    state.counters["found_percent"] = 100.0 * found / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrosshairBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace
