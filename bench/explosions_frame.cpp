// One frame of explosions: 20 kind-6 grenades and 16 artillery shells
// among 32 soldiers (--size=N: N soldiers) over the demo level's section collision worlds. Half
// the grenades have spent their fuses and the other half have their fuses
// shortened by the blasts around them (the chain reaction); each grenade
// has alerted a few soldiers, whom its explosion tells. Each blast is one
// sphere query over the sections' atomics. Beside it the same blasts (those
// the frame set off, at the points they went off) tested by brute force
// against every atomic of every entity, each entity delivered to once per
// blast, and every blast against every projectile for the chain:
//   BM_ExplosionsFrame: the whole frame (the projectiles' flight, fuses,
//     sounds, effects, log lines and blasts);
//   BM_Blasts / BM_BlastsBruteForce: the frame's blasts alone, each the
//     projectile's explosion (its sphere query and chain) at its point.
// Each counts its deliveries, which must agree with the recorded frame's. The frame's log lines go
// to /dev/null, as where a program's --log sends them. The frame's
// crosshair ray is bench/crosshair_frame.cpp.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "bench_engine.h"
#include "bench_level_data.h"
#include "bench_size.h"
#include "core/host_log.h"
#include "demo_section_worlds.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "rwwriter/clump_writer.h"
#include "world/collision/collision_programs.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kDefaultSoldiers = 32;
constexpr int kGrenades = 20;
constexpr int kShells = 16;
constexpr float kBlastRadius = 200.0f;

// The blasts a frame set off, by projectile, at the points they went off,
// and the points of the grenades' log lines (while recording).
std::map<const ShotSource*, RwV3d>* g_recording = nullptr;
std::vector<RwV3d>* g_grenadeLines = nullptr;

void WatchLog(const char* text) {
    RwV3d at{};
    if (g_grenadeLines && std::sscanf(text, "grenade: explodes at %f,%f,%f", &at.x, &at.y, &at.z) == 3)
        g_grenadeLines->push_back(at);
}

class BenchSoldier : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    int OnHitByExplosion(const ExplosionRecord* e) override {
        damage += e->damage;
        if (g_recording) (*g_recording)[e->projectile] = e->Centre();
        return ++blasts;
    }
    int blasts = 0;
    float damage = 0.0f;
};

const EntityClassSizeRegistrar kBenchSoldierSize("BenchSoldier", 976, sizeof(BenchSoldier));

struct Fixture {
    std::vector<BenchSoldier*> soldiers;
    std::vector<RpClump*> models;
    std::vector<RwBBox> worldBoxes;  // each soldier's section world's box
    std::vector<RwV3d> grenadeAt;
    std::vector<RwV3d> shellAt;
    ProjectileParams spent;  // grenades whose fuse has run out
    ProjectileParams fresh;  // grenades that wait for a blast
    ProjectileParams shell;
    int soldierCount = kDefaultSoldiers;
    std::vector<Projectile*> spawned;
    // What one frame does: the blasts' points and the deliveries it makes.
    std::vector<RwV3d> blasts;
    std::vector<int> blasted;  // the index in `spawned` of each blast's projectile
    int deliveries = 0;

    explicit Fixture(int size) {
        soldierCount = size;
        HostLogOpen("/dev/null");
        StartProjectileEngine();
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds();
        const int sections = static_cast<int>(worlds.size());
        const float width = 400.0f * static_cast<float>(sections);
        const std::int32_t counts[kEntityPoolCount] = {soldierCount, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(30.0f, width - 30.0f), z(30.0f, 370.0f), near(-150.0f, 150.0f);
        for (int i = 0; i < soldierCount; ++i) {
            const RwV3d at{x(random), 60.0f, z(random)};
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchSoldier();
            e->SetKindWord(0x20 | kExplosionClassBit | 2);
            e->m_queryMask = 0xFFFFFFFF;
            e->SetState(eEntityCollision);
            RpClump* clump = ReadBenchBox(30.0f, at);
            RpClumpForAllAtomics(clump, FlagForBullets, nullptr);
            e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
            e->m_collisionClump.Set(clump);
            e->m_collisionClump.SetOwner(e);
            const int section = std::min(sections - 1, static_cast<int>(at.x / 400.0f));
            RpWorldAddClump(worlds[static_cast<std::size_t>(section)], clump);
            worldBoxes.push_back(*RpWorldGetBBox(worlds[static_cast<std::size_t>(section)]));
            soldiers.push_back(e);
            models.push_back(clump);
        }
        // Grenades in pairs beside a soldier; shells above others.
        for (int i = 0; i < kGrenades; ++i) {
            const RwV3d* s = soldiers[static_cast<std::size_t>((i / 2) % soldierCount)]->GetPosition();
            grenadeAt.push_back(RwV3d{s->x + near(random) * 0.5f, 20.0f, s->z + near(random) * 0.5f});
        }
        for (int i = 0; i < kShells; ++i) {
            const RwV3d* s = soldiers[static_cast<std::size_t>((kGrenades / 2 + i) % soldierCount)]->GetPosition();
            shellAt.push_back(RwV3d{s->x + near(random), 150.0f, s->z + near(random)});
        }
        for (ProjectileParams* p : {&spent, &fresh}) {
            p->kind = 6;
            p->blastRadius = kBlastRadius;
            p->blastDamage = 80.0f;
            p->restitution = 0.15f;
            p->friction = 0.5f;
        }
        spent.fuseTime = 1.0f;
        fresh.fuseTime = 600.0f;
        shell.kind = 8;
        shell.explosive = 1;
        shell.blastRadius = kBlastRadius;
        shell.blastDamage = 120.0f;
        shell.lifetime = 1.0f / 60.0f;  // spent in the air this frame
        ProjectilesInit();
        RecordFrame();
    }

    int Delivered() const {
        int n = 0;
        for (const BenchSoldier* s : soldiers) n += s->blasts;
        return n;
    }

    // One untimed frame: which projectiles went off, and where. A blast that
    // reached no soldier went off where its projectile stood: a grenade that
    // says so in the log, a shell that is gone.
    void RecordFrame() {
        SpawnAll();
        std::map<const ShotSource*, RwV3d> at;
        std::vector<RwV3d> lines, before;
        for (const Projectile* p : spawned) before.push_back(p ? p->position : RwV3d{});
        const int delivered = Delivered();
        g_recording = &at;
        g_grenadeLines = &lines;
        HostLogSetWatcher(WatchLog);
        ProjectilesUpdate(1.0f);
        HostLogSetWatcher(nullptr);
        g_recording = nullptr;
        g_grenadeLines = nullptr;
        deliveries = Delivered() - delivered;
        for (std::size_t i = 0; i < spawned.size(); ++i) {
            const Projectile* p = spawned[i];
            if (!p) continue;
            const auto found = at.find(static_cast<const ShotSource*>(p));
            if (found != at.end()) {
                blasts.push_back(found->second);
                blasted.push_back(static_cast<int>(i));
                continue;
            }
            bool wentOff = false;
            if (i < static_cast<std::size_t>(kGrenades)) {
                for (const RwV3d& l : lines)
                    wentOff = wentOff || (std::fabs(l.x - before[i].x) <= 0.5f && std::fabs(l.y - before[i].y) <= 0.5f &&
                                          std::fabs(l.z - before[i].z) <= 0.5f);
            } else {
                wentOff = true;
                for (const Projectile* q = ProjectileManager::Head(8); q; q = q->next) wentOff = wentOff && q != p;
            }
            if (wentOff) {
                blasts.push_back(before[i]);
                blasted.push_back(static_cast<int>(i));
            }
        }
    }

    void SpawnAll() {
        ProjectilesLevelStart();
        GameTime = 100.0f;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        const RwV3d still{0.0f, 0.0f, 0.0f};
        spawned.clear();
        for (int i = 0; i < kGrenades; ++i) {
            m.pos = grenadeAt[static_cast<std::size_t>(i)];
            auto* g = static_cast<GrenadeProjectile*>(
                ProjectileManager::Spawn(0x402, nullptr, &m, &still, 0, i % 2 ? &fresh : &spent, nullptr));
            spawned.push_back(g);
            if (!g) continue;
            g->moving = 0;  // at rest
            // The soldiers it alerted as it rolled.
            for (int k = 0; k < 3; ++k)
                g->alerted[k] = soldiers[static_cast<std::size_t>((i + k) % soldierCount)]->GetHandle();
        }
        const RwV3d down{0.0f, -2.0f, 0.0f};
        for (int i = 0; i < kShells; ++i) {
            m.pos = shellAt[static_cast<std::size_t>(i)];
            spawned.push_back(ProjectileManager::Spawn(0x1002, nullptr, &m, &down, 0, &shell, nullptr));
        }
        GameTime = 102.0f;
    }
};

Fixture& Get() {
    static Fixture fixture(static_cast<int>(bench::Size(kDefaultSoldiers)));
    return fixture;
}

int Live() { return ProjectileManager::LiveCount(6) + ProjectileManager::LiveCount(8); }

void Report(benchmark::State& state, const Fixture& f, double blasts, double deliveries) {
    state.counters["size"] = f.soldierCount;
    state.counters["soldiers"] = f.soldierCount;
    state.counters["blasts/frame"] = blasts;
    state.counters["deliveries/frame"] = deliveries;
    if (blasts != static_cast<double>(f.blasts.size()) || deliveries != f.deliveries)
        state.SkipWithError(("a frame made " + std::to_string(deliveries) + " deliveries of " + std::to_string(blasts) +
                             " blasts, the recorded one " + std::to_string(f.deliveries) + " of " +
                             std::to_string(f.blasts.size()))
                                .c_str());
}

void BM_ExplosionsFrame(benchmark::State& state) {
    Fixture& f = Get();
    std::int64_t exploded = 0, delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.SpawnAll();
        const int before = f.Delivered();
        state.ResumeTiming();
        ProjectilesUpdate(1.0f);
        state.PauseTiming();
        exploded += static_cast<int>(f.spawned.size()) - Live();
        delivered += f.Delivered() - before;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    // The blasts are the recorded frame's; a grenade may also go without one.
    Report(state, f, static_cast<double>(f.blasts.size()), static_cast<double>(delivered) / n);
    state.counters["gone/frame"] = static_cast<double>(exploded) / n;
}
BENCHMARK(BM_ExplosionsFrame)->Unit(benchmark::kMicrosecond);

// The recorded blasts through the projectiles' own explosion. The
// projectiles stay live between frames: a blast only shortens the fuses
// of those about it.
void BM_Blasts(benchmark::State& state) {
    Fixture& f = Get();
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    f.SpawnAll();
    const int before = f.Delivered();
    for (auto _ : state) {
        for (std::size_t b = 0; b < f.blasts.size(); ++b) {
            const int i = f.blasted[b];
            Projectile* p = f.spawned[static_cast<std::size_t>(i)];
            if (!p) continue;
            m.pos = f.blasts[b];
            p->Explode(&m, nullptr, i < kGrenades ? (i % 2 ? &f.fresh : &f.spent) : &f.shell);
        }
    }
    const int delivered = f.Delivered() - before;
    ProjectileManager::ReleaseAll();
    Report(state, f, static_cast<double>(f.blasts.size()), static_cast<double>(delivered) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Blasts)->Unit(benchmark::kMicrosecond);

// The same blasts: each against every atomic of every entity by its world
// bounding sphere (made from the frame's matrix and the model sphere, not
// the engine's kept one), an entity delivered to once per blast (an entity stands
// in its section's world, which a blast reaches when its sphere's box
// meets the world's box); then every blast against every projectile's
// position for the chain.
void BM_BlastsBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    const std::vector<RwV3d>& centres = f.blasts;
    std::vector<RwV3d> projectiles = f.grenadeAt;
    projectiles.insert(projectiles.end(), f.shellAt.begin(), f.shellAt.end());
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    int delivered = 0, chained = 0;
    for (auto _ : state) {
        delivered = chained = 0;
        for (const RwV3d& c : centres) {
            ExplosionRecord record;
            m.pos = c;
            record.matrix = &m;
            record.radiusX = record.radiusY = record.radiusZ = kBlastRadius;
            record.damage = 80.0f;
            for (std::size_t i = 0; i < f.soldiers.size(); ++i) {
                const RwBBox& w = f.worldBoxes[i];
                if (c.x + kBlastRadius < w.inf.x || c.x - kBlastRadius > w.sup.x || c.y + kBlastRadius < w.inf.y ||
                    c.y - kBlastRadius > w.sup.y || c.z + kBlastRadius < w.inf.z || c.z - kBlastRadius > w.sup.z)
                    continue;
                bool reached = false;
                std::pair<const RwV3d*, bool*> data{&c, &reached};
                RpClumpForAllAtomics(
                    f.models[i],
                    [](RpAtomic* a, void* d) -> RpAtomic* {
                        auto* hit = static_cast<std::pair<const RwV3d*, bool*>*>(d);
                        // The atomic's world sphere from its frame's matrix
                        // and its model sphere, made here each time.
                        const RwSphere& model = a->boundingSphere;
                        RwSphere s = model;
                        if (RwFrame* frame = RpAtomicGetFrame(a)) {
                            const RwMatrix* ltm = RwFrameReadLTM(frame);
                            RwV3dTransformPoint(&s.center, &model.center, ltm);
                            const float scale = std::max({ltm->right.x * ltm->right.x + ltm->right.y * ltm->right.y +
                                                              ltm->right.z * ltm->right.z,
                                                          ltm->up.x * ltm->up.x + ltm->up.y * ltm->up.y + ltm->up.z * ltm->up.z,
                                                          ltm->at.x * ltm->at.x + ltm->at.y * ltm->at.y + ltm->at.z * ltm->at.z});
                            s.radius = model.radius * std::sqrt(scale);
                        }
                        const float dx = s.center.x - hit->first->x, dy = s.center.y - hit->first->y,
                                    dz = s.center.z - hit->first->z;
                        const float reach = kBlastRadius + s.radius;
                        if (dx * dx + dy * dy + dz * dz <= reach * reach) *hit->second = true;
                        return a;
                    },
                    &data);
                if (reached) {
                    f.soldiers[i]->OnHitByExplosion(&record);
                    ++delivered;
                }
            }
            for (const RwV3d& p : projectiles) {
                const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
                if (dx * dx + dy * dy + dz * dz <= kBlastRadius * kBlastRadius) ++chained;
            }
        }
        benchmark::DoNotOptimize(delivered);
        benchmark::DoNotOptimize(chained);
    }
    Report(state, f, static_cast<double>(centres.size()), delivered);
}
BENCHMARK(BM_BlastsBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SIZED_MAIN()
