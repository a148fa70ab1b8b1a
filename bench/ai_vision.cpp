// One frame of AI vision for 32 soldiers (16 a side, each with an enemy as
// its current target) standing about the demo level's three sections, whose
// collision worlds (brick walls, pillars, crates) sit in the section slots:
// AIVision::Tick tests at most three current targets and performs one full
// scan a frame. Beside it, a brute-force frame that tests the same pairs a
// frame (three seers' current targets, and one seer against every enemy
// but its target, the seers taken in turn) with a plain view-cone test and
// a ray against every section world. The counter "framesToRefresh" is how
// many vision frames it takes, from nothing known, until every enemy pair
// has been decided once; "pairs/frame" the pairs a frame tests.

#include "ai/controller/ai_data.h"
#include "ai/perception/ai_vision.h"
#include "demo_section_worlds.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_object.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSeers = 32;
constexpr float kVision = 5000.0f;
constexpr float kConeCos = 0.5f;  // 120 degrees across

class BenchSeer : public GameEntity {
public:
    BenchSeer(const RwV3d& at, float yawDegrees, int side) {
        SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        RwFrame* frame = RwFrameCreate();
        const RwV3d up{0.0f, 1.0f, 0.0f};
        RwFrameRotate(frame, &up, yawDegrees, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
        m_rootFrameRef.Set(frame);
    }
    ~BenchSeer() override { m_rootFrameRef.Release(); }
    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return &ai; }
    AIObject* GetAIObject() override { return &object; }
    float GetVisionDistance() override { return kVision; }
    float GetHorizontalViewCos() override { return kConeCos; }
    float GetVerticalViewCos() override { return kConeCos; }

    AIData ai;
    AIObject object;
};

// The object the service lists name: the seer's state machine stands in.
class BenchMachine : public ScriptObject {
public:
    explicit BenchMachine(AIObject* ai) : m_ai(ai) {}
    AIObject* GetAIObject() const override { return m_ai; }
    int GetSerial() const override { return 1; }

private:
    AIObject* m_ai;
};

struct Fixture {
    Fixture() {
        StartCollisionEngine();
        sections = static_cast<int>(LoadDemoSectionWorlds().size());
        EntityHandleTableClear();
        HandleTableStart();
        AIData::Start();
        AIVision::Start();
        RpRandomSeed(7);
        FrameTime = 1.0f;
        for (int i = 0; i < kSeers; ++i) {
            const int side = i % 2 ? 2 : 1;
            const float x = 60.0f + 35.0f * static_cast<float>(i);
            const float z = 60.0f + 280.0f * static_cast<float>((i * 7) % 5) / 4.0f;
            auto e = std::make_unique<BenchSeer>(RwV3d{x, 0.0f, z}, static_cast<float>((i * 47) % 360), side);
            EntityHandleAllocate(e.get());
            e->ai.Attach(e.get());
            e->ai.m_aiFlags |= 0x20u;
            e->object.SetOwner(e.get(), eAIOwnerEntity);
            GameEntity::AddToList(e.get(), side == 2 ? eListSoldiersSide2 : eListSoldiers);
            auto m = std::make_unique<BenchMachine>(&e->object);
            m->m_handle = AllocHandle(m.get(), eHandleStateMachine);
            seers.push_back(std::move(e));
            machines.push_back(std::move(m));
        }
        for (int i = 0; i < kSeers; ++i) {
            StoreEntityHandle(&seers[i]->ai.m_target, seers[(i + 1) % kSeers].get());
            AIVision::Register(machines[i].get(), 2, nullptr);
        }
        ok = sections > 0 && AIVision::RegisteredCount() == kSeers;
        framesToRefresh = FramesToRefresh();
    }

    bool Enemies(const BenchSeer& a, const BenchSeer& b) const { return &a != &b && a.Side() != b.Side(); }

    // Vision frames from nothing known until every enemy pair was decided.
    int FramesToRefresh() {
        for (auto& a : seers)
            for (auto& b : seers)
                if (Enemies(*a, *b)) {
                    TargetRecord* r = a->ai.GetTargetRecord(b.get());
                    r->sightBits = 0;
                    r->toggle = 1;
                    r->timeUnseen = 0.0f;
                }
        for (int frame = 1; frame <= 1000; ++frame) {
            AIVision::Tick(1.0f);
            bool all = true;
            for (auto& a : seers)
                for (auto& b : seers) {
                    if (!Enemies(*a, *b)) continue;
                    const TargetRecord* r = a->ai.GetTargetRecord(b.get());
                    all = all && (r->sightBits != 0 || r->timeUnseen > 0.0f);
                }
            if (all) return frame;
        }
        return -1;
    }

    // The plain reference's test of one pair: a cone from the head's
    // facing and a ray against every section world.
    bool Sees(BenchSeer& a, BenchSeer& b) {
        RwMatrix head;
        a.GetHeadMatrix(&head);
        RwMatrix other;
        b.GetHeadMatrix(&other);
        const RwV3d d{other.pos.x - head.pos.x, other.pos.y - head.pos.y, other.pos.z - head.pos.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > kVision) return false;
        const float along = (d.x * head.at.x + d.y * head.at.y + d.z * head.at.z) / (len > 0.0f ? len : 1.0f);
        const bool inCone = along >= kConeCos;
        RwLine line{head.pos, *b.GetPosition()};
        bool clear = true;
        for (int s = 0; s < sections && clear; ++s) {
            SegmentHit hit;
            clear = !WorldCollisionQuery(GetSectionSlot(s).collision, &line, &hit, 0, 0x420000u, eSurfaceSkipIfAny);
        }
        return inCone && clear;
    }

    // The plain reference's frame: the pairs a vision frame tests, the seers
    // taken in turn: three current targets, and one seer's scan of every
    // enemy but its target. Adds the pairs tested to `pairs`.
    int BruteForceFrame(int frame, std::int64_t& pairs) {
        int seen = 0;
        const int n = static_cast<int>(seers.size());
        for (int j = 0; j < AIVision::kTargetTestsPerFrame; ++j) {
            BenchSeer& a = *seers[static_cast<std::size_t>((frame * AIVision::kTargetTestsPerFrame + j) % n)];
            auto* target = static_cast<BenchSeer*>(EntityFromHandle(&a.ai.m_target));
            if (!target) continue;
            ++pairs;
            seen += Sees(a, *target) ? 1 : 0;
        }
        BenchSeer& a = *seers[static_cast<std::size_t>(frame % n)];
        const GameEntity* target = EntityFromHandle(&a.ai.m_target);
        for (auto& b : seers) {
            if (!Enemies(a, *b) || b.get() == target) continue;
            ++pairs;
            seen += Sees(a, *b) ? 1 : 0;
        }
        return seen;
    }

    bool ok = false;
    int sections = 0;
    int framesToRefresh = -1;
    std::vector<std::unique_ptr<BenchSeer>> seers;
    std::vector<std::unique_ptr<BenchMachine>> machines;
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

void BM_AIVisionFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the demo level's sections or the registrations are missing");
        return;
    }
    for (auto _ : state) AIVision::Tick(1.0f);
    int visible = 0;
    for (auto& a : f.seers)
        for (const TargetRecord& r : a->ai.m_targetMemory) visible += (r.sightBits & 1) ? 1 : 0;
    state.counters["framesToRefresh"] = f.framesToRefresh;
    state.counters["visible"] = visible;
}
BENCHMARK(BM_AIVisionFrame);

void BM_BruteForceSightFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the demo level's sections or the registrations are missing");
        return;
    }
    int frame = 0;
    std::int64_t pairs = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.BruteForceFrame(frame++, pairs));
    state.counters["pairs/frame"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
    // A round of frames in which every seer has scanned once, and the
    // enemies it found in sight.
    int visible = 0;
    std::int64_t unused = 0;
    for (int i = 0; i < kSeers; ++i) visible += f.BruteForceFrame(i, unused);
    state.counters["framesToRefresh"] = kSeers;
    state.counters["visible"] = visible;
}
BENCHMARK(BM_BruteForceSightFrame);

}  // namespace

BENCHMARK_MAIN();
