// The demo's generators as the running level plays them: the walking
// mortar, switched on by its trigger's script, takes the player for its
// target and walks its shells onto him stage by stage without hurting him;
// the nest's turret rides the 'PGN0' point of the base its generator is
// mounted on.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "actors/projectiles/generators/projectile_generators.h"
#include "disctool/demo_generator_walk.h"
#include "disctool/demo_generators.h"
#include "god/god_id.h"
#include "script/image/named_asset.h"
#include "world/animation/attach_points.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t Tag(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}

class RunningDemoGeneratorTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
    }
    // The generator whose trigger stands where the walking mortar does.
    static ProjectileGenerator* Walker() {
        for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next()) {
            const ProjectileGeneratorTrigger* t = g->Trigger();
            if (t && g->IsArcFire() && std::fabs(t->Position().x - kDemoGeneratorWalkAt[0]) < 0.5f &&
                std::fabs(t->Position().z - kDemoGeneratorWalkAt[2]) < 0.5f)
                return g;
        }
        return nullptr;
    }
    static ProjectileGenerator* Nest() {
        for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next())
            if (!g->IsArcFire()) return g;
        return nullptr;
    }
    static GameEntity* Named(const char* name) { return NamedEntity(NamedAsset(GodNameToId(name))); }
    static bool Point(GameEntity* e, std::uint32_t tag, RwMatrix* out) {
        RpClump* clump = e ? e->m_renderClump.Get() : nullptr;
        return clump && AttachPointGetMatrix(clump, out, tag, 0);
    }
    // Runs frames until the condition holds, at most n.
    template <class F>
    static bool RunUntil(F done, int n) {
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
};

struct Shot {
    int stage;
    float distance;  // of the aim from the player's target point, along the ground
};

TEST_F(RunningDemoGeneratorTest, TheMortarWalksItsShellsOntoThePlayerStageByStageAndHurtsHimNot) {
    ASSERT_TRUE(RunUntil([] { return Walker() != nullptr; }, 60)) << m_session->Log().Text();
    ProjectileGenerator* g = Walker();
    EXPECT_EQ(g->Trigger()->m_targetMode, 0) << "the player is its target";
    EXPECT_EQ(g->m_stage, 0) << "the widest circle first";
    // Its script switches it on as the level's time comes.
    const int due = static_cast<int>(kDemoGeneratorWalkOnSeconds * 60.0f) + 30;
    ASSERT_TRUE(RunUntil([&] { return g->m_state != ProjectileGenerator::eOff; }, due)) << m_session->Log().Text();

    PlayerEntity* player = Player();
    const float health = player->m_health;
    std::vector<Shot> shots;
    char stageLine[64];
    std::snprintf(stageLine, sizeof stageLine, "projectile generator %08x: stage ", g->m_handle);
    const int lines = Count(stageLine);
    // Every shot takes one off the clip (the clip outlasts the run).
    while (shots.size() < 12 && g->m_state != ProjectileGenerator::eOff) {
        const int stage = g->m_stage;
        const std::int32_t clip = g->m_clipShots;
        Frame();
        if (g->m_clipShots == clip) continue;
        RwV3d at{};
        ASSERT_TRUE(player->GetTargetPoint(&at));
        shots.push_back({stage, std::hypot(g->m_aim.x - at.x, g->m_aim.z - at.z)});
        ASSERT_LT(shots.size(), 40u);
    }
    ASSERT_EQ(shots.size(), 12u) << m_session->Log().Text();
    EXPECT_EQ(Count(stageLine), lines + 3) << "each stage logged as it starts";

    // Bursts of three, one a stage: each of the first three starts on its
    // circle and walks in, the last aims at him; every stage keeps nearer
    // than the one before.
    const int stages[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    float farthest[4] = {0, 0, 0, 0}, nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        EXPECT_EQ(s.stage, stages[i]) << "shot " << i;
        if (s.stage < 3 && i % 3 == 0) {
            EXPECT_NEAR(s.distance, kDemoGeneratorWalkRadii[s.stage], 1.0f) << "shot " << i << " starts on the circle";
        } else if (s.stage < 3) {
            EXPECT_LT(s.distance, shots[i - 1].distance) << "shot " << i << " walks in";
        }
        farthest[s.stage] = std::max(farthest[s.stage], s.distance);
        nearest[s.stage] = std::min(nearest[s.stage], s.distance);
    }
    for (int s = 1; s < 4; ++s) EXPECT_LT(farthest[s], nearest[s - 1]) << "stage " << s;
    EXPECT_LT(farthest[3], 1.0f) << "the last stage aims at him";

    // The shells land (on him or by him) and his health stays as it was.
    for (int frame = 0; frame < 240; ++frame) Frame();
    EXPECT_EQ(player->m_health, health);
}

TEST_F(RunningDemoGeneratorTest, TheNestsTurretRidesThePgn0PointOfItsBase) {
    GameEntity* base = nullptr;
    GameEntity* turret = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            base = Named("Demo+Generator+Base");
            turret = Named("Demo+Generator+Turret");
            return base && turret && Nest();
        },
        120))
        << m_session->Log().Text();
    // Switched on now rather than at its time: it binds its entities then.
    ProjectileGenerator* nest = Nest();
    nest->Manipulate(1);
    Frames(2);
    EXPECT_EQ(nest->Parent(), base) << "bound by its trigger's parent";
    EXPECT_EQ(nest->m_parentAttachMode, ProjectileGenerator::eAttachPoint);
    RwMatrix pgn{}, pivot{};
    ASSERT_TRUE(Point(base, Tag('P', 'G', 'N', '0'), &pgn));
    ASSERT_TRUE(Point(turret, Tag('A', 'T', 'M', 'T'), &pivot));
    // The generator's frame is the point's, and the turret's pivot lies on
    // it, above the base's top.
    EXPECT_NEAR(nest->m_matrix.pos.x, pgn.pos.x, 0.01f);
    EXPECT_NEAR(nest->m_matrix.pos.y, pgn.pos.y, 0.01f);
    EXPECT_NEAR(nest->m_matrix.pos.z, pgn.pos.z, 0.01f);
    EXPECT_NEAR(pivot.pos.x, pgn.pos.x, 0.5f);
    EXPECT_NEAR(pivot.pos.y, pgn.pos.y, 0.5f);
    EXPECT_NEAR(pivot.pos.z, pgn.pos.z, 0.5f);
    EXPECT_GT(turret->GetPosition()->y, base->GetPosition()->y);
}

}  // namespace
