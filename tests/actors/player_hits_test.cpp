// The player's hits: bullets take health with the hurt and death sounds, a
// visible shooter slows the player while later bullets only name the
// attacker, blasts fall off with distance and posture, the camera's bone
// mode and the damage switch keep it whole, the ellipsoid shrinks with the
// stance, and the death's first frame.

#include "player_fixture.h"

#include "actors/player_hits.h"
#include "actors/projectile_params.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "ai/path_graph_node.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "render/screen_effects.h"
#include "levelobjects/level_sound.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_camera.h"
#include "test_entity.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// An attacker with an AI controller that counts what it is told.
class Shooter final : public TestEntity {
public:
    // The shooter is built by placement new in memory from GameEntity::Allocate, so it must end
    // through GameEntity::DestroyNow and not through delete. Null comes back when the allocation
    // fails.
    static Shooter* Make(const RwV3d& at) {
        void* memory = GameEntity::Allocate(1040, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) Shooter();
        e->SetKindWord(0x22);
        e->m_rootFrameRef.Set(TestFrameAt(at));
        GameEntity::AddToList(e, eListAnimatedBG);
        return e;
    }
    AIData* GetAIController() override { return ai.get(); }
    // Counts the hits this shooter is told it landed; a hit that the player ignores leaves it
    // unchanged.
    void OnTargetHit(GameEntity*, const HitRecord*) override { ++told; }
    std::unique_ptr<AIData> ai = std::make_unique<AIData>();
    int told = 0;
};

// Takes the place of the player's camera entity. Each Shake is kept as its three arguments in call
// order, so a test can check both how many shakes a hit caused and how strong they were, and the
// mode is whatever the test writes.
struct FakeCamera final : PlayerCamera {
    void Shake(float a, float t, float d) override { shakes.push_back({a, t, d}); }
    bool HeadBone(RwMatrix*) override { return false; }
    int Mode() const override { return mode; }
    void SetFieldOfView(float) override {}
    void ClearContact() override {}
    bool Position(RwV3d* out) const override {
        *out = at;
        return true;
    }
    std::vector<std::vector<float>> shakes;
    int mode = 0;
    RwV3d at{0.0f, 120.0f, 0.0f};
};

class PlayerHitsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The sound globals are copied whole, because the aliases below are overwritten and
        // TearDown has to put the old ones back.
        m_sound = GetLevelSound().Globals();
        // Each alias gets its own index as its id, which lets Plays tell from the log which
        // attribute was played.
        for (int i : {54, 55, 56, 57, 58, 59, 61}) GetLevelSound().Globals().aliases[i] = GodID{static_cast<std::uint32_t>(i), 1};
        RecordingSound().log.clear();
        // Both times go into the trigger before MakePlayer, since the player is set up from it.
        // They come back in the tests as the 30 and 20 of the hit timers.
        trigger->m_hitSlowTime = 30.0f;
        trigger->m_hitSlowForwardTime = 20.0f;
        ASSERT_NE(MakePlayer(), nullptr);
        player->m_cameraEntity = &camera;
        // A level camera at the player's eye, looking along +z.
        m_before = GetLevelCamera();
        m_camera = RwCameraCreate();
        RwCameraSetFrame(m_camera, RwFrameCreate());
        // The clip planes at 1 and 100000 leave a shooter 800 ahead well inside the view's depth.
        // With a view window of 1 by 1 the view opens 45 degrees to each side, so only the sign of
        // z decides whether the shooters used here are visible.
        RwCameraSetNearClipPlane(m_camera, 1.0f);
        RwCameraSetFarClipPlane(m_camera, 100000.0f);
        const RwV2d window{1.0f, 1.0f};
        RwCameraSetViewWindow(m_camera, &window);
        RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(m_camera));
        RwMatrixSetIdentity(m);
        m->pos = RwV3d{0.0f, 120.0f, 0.0f};
        RwFrameUpdateObjects(RwCameraGetFrame(m_camera));
        SetLevelCamera(m_camera);
    }
    void TearDown() override {
        // The fake camera is a member of the fixture and not an entity, so the player lets go of
        // it before the base TearDown destroys the player.
        player->m_cameraEntity = nullptr;
        for (Shooter* s : m_shooters) GameEntity::DestroyNow(s);
        SetLevelCamera(m_before);
        RwFrame* frame = RwCameraGetFrame(m_camera);
        // The camera is detached before its frame is destroyed, so that it never holds a pointer
        // to a dead frame.
        RwCameraSetFrame(m_camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(m_camera);
        GetLevelSound().Globals() = m_sound;
        RecordingSound().log.clear();
        // The invulnerability word and the death voice are globals that outlive the player; left
        // set, they would change the next test's hits and sounds.
        PlayerInvulnerabilityWord = 0;
        PlayerDeathSoundVoice = 0;
        // The shocks slow the clock and blur the screen.
        ScriptTimeScale(1.0f, 0.0f);
        ClockTimeScale = 1.0f;
        EndMotionBlur();
        PlayerTest::TearDown();
    }
    // Each shooter is kept in m_shooters, from which TearDown destroys it, so a test must not
    // destroy one itself.
    Shooter* MakeShooter(const RwV3d& at) {
        Shooter* s = Shooter::Make(at);
        if (s) m_shooters.push_back(s);
        return s;
    }
    // Plays of the global alias of the attribute (its id is the number).
    static int Plays(int attribute) {
        // The log writes ids in hexadecimal: attribute 54 is looked for as "play 36,1" and 57 as
        // "play 39,1".
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "play %x,1", attribute);
        int n = 0;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const std::string& line : RecordingSound().log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The damage is in hit points, while health runs from 0 to 1. Against the usual maximum of
    // 100, a damage of 10 takes 0.1 of health. Both damage fields get the same number.
    static HitRecord Bullet(GameEntity* shooter, float damage, int melee = 0) {
        HitRecord hit;
        hit.shooter = shooter;
        hit.melee = static_cast<std::uint16_t>(melee);
        hit.damage = hit.damage2 = damage;
        return hit;
    }
    // A blast of the radius and damage centred at the point.
    float Blast(const RwV3d& centre, float radius, float damage, const ProjectileParams* params = nullptr,
                int* result = nullptr) {
        // The record only points at this local matrix, so it is good for the one call below. The
        // return value is the health lost as a fraction, so callers refill the health first;
        // otherwise the floor at zero could hide part of the loss.
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = centre;
        ExplosionRecord x;
        x.matrix = &m;
        x.radiusX = radius;
        x.damage = damage;
        x.params = params;
        const float before = player->m_health;
        const int r = player->OnHitByExplosion(&x);
        if (result) *result = r;
        return before - player->m_health;
    }

    FakeCamera camera;
    GlobalSoundSetup m_sound;
    RwCamera* m_camera = nullptr;
    RwCamera* m_before = nullptr;
    std::vector<Shooter*> m_shooters;
};

TEST_F(PlayerHitsTest, AFullHitKillsWithOneDeathSoundAndTheHudPointsAtTheShooter) {
    Shooter* s = MakeShooter(RwV3d{0.0f, 120.0f, 800.0f});
    ASSERT_NE(s, nullptr);
    // 100 points against a maximum of 100 take the whole health in one hit.
    const HitRecord hit = Bullet(s, 100.0f);
    EXPECT_EQ(player->OnHitByBullet(&hit), 0);
    EXPECT_FLOAT_EQ(player->m_health, 0.0f);
    EXPECT_EQ(Plays(57), 1) << "the death sound of a projectile";
    EXPECT_EQ(Plays(54), 0) << "no hurt sound once dead";
    EXPECT_NE(PlayerDeathSoundVoice, 0u);
    EXPECT_EQ(s->told, 1);
    EXPECT_EQ(RecordingShell().lastHitAttacker, s);
    // The attacker is stored as a handle value, so it has to be resolved to an entity before it
    // can be compared.
    EXPECT_EQ(EntityFromHandleValue(player->m_ai.m_lastAttacker), s);
    // The update turns it into the dead state, once.
    Step();
    EXPECT_EQ(player->m_state, PlayerEntity::eDead);
    EXPECT_EQ(player->m_dead, 1);
    EXPECT_EQ(player->m_deadEntered, 1);
    // A dead player hit again plays no second death sound.
    player->m_hitTimer = 0.0f;
    // With the timer at zero, the slowing from the first hit cannot be what turns this one away.
    // The count staying at 1 therefore rests on the player being dead already.
    player->OnHitByBullet(&hit);
    EXPECT_EQ(Plays(57), 1);
}

TEST_F(PlayerHitsTest, AVisibleShooterSlowsThePlayerAndLaterBulletsOnlyNameTheAttacker) {
    Shooter* front = MakeShooter(RwV3d{0.0f, 120.0f, 800.0f});
    Shooter* behind = MakeShooter(RwV3d{0.0f, 120.0f, -800.0f});
    ASSERT_TRUE(front && behind);
    // Behind the camera: hurt, but no slowing.
    HitRecord hit = Bullet(behind, 10.0f);
    // The timer stays at zero after this hit, which is why the next one, from the front, still
    // does damage.
    player->OnHitByBullet(&hit);
    EXPECT_FLOAT_EQ(player->m_health, 0.9f);
    EXPECT_FLOAT_EQ(player->m_hitTimer, 0.0f);
    EXPECT_EQ(Plays(54), 1) << "the hurt sound";
    ASSERT_EQ(camera.shakes.size(), 1u);
    EXPECT_EQ(camera.shakes[0], (std::vector<float>{2.0f, 4.0f, 0.5f})) << "the light shake alone";
    // In front, a blow: slowed, blurred and shaken harder.
    camera.shakes.clear();
    // The last argument marks the hit as melee, and the expected sound changes with it from
    // attribute 54 to 55.
    hit = Bullet(front, 10.0f, 1);
    player->OnHitByBullet(&hit);
    EXPECT_FLOAT_EQ(player->m_health, 0.8f);
    EXPECT_FLOAT_EQ(player->m_hitTimer, 30.0f);
    EXPECT_FLOAT_EQ(player->m_hitForwardTimer, 20.0f);
    EXPECT_EQ(Plays(55), 1);
    // A slowing hit shakes twice, and the strong shake comes first; its amount and time are the
    // ones checked.
    ASSERT_EQ(camera.shakes.size(), 2u);
    EXPECT_FLOAT_EQ(camera.shakes[0][0], 5.0f);
    EXPECT_FLOAT_EQ(camera.shakes[0][1], 15.0f);
    // A second bullet within the timer: no damage, not told, but the
    // attacker is named.
    const int told = behind->told;
    // The shooter was already told of its first hit, so the count is compared with its value just
    // before this bullet and not with zero.
    hit = Bullet(behind, 10.0f);
    player->OnHitByBullet(&hit);
    EXPECT_FLOAT_EQ(player->m_health, 0.8f);
    EXPECT_EQ(behind->told, told);
    EXPECT_EQ(EntityFromHandleValue(player->m_ai.m_lastAttacker), behind);
}

TEST_F(PlayerHitsTest, NothingHurtsThroughTheSwitchesAndAMaximumBelowOneCountsAsOne) {
    Shooter* s = MakeShooter(RwV3d{0.0f, 120.0f, 800.0f});
    // Half a point tells the maxima apart. Against 100 it would take only 0.005, but against a
    // maximum counted as 1 it takes 0.5, so the last two cases end at 0.5.
    const HitRecord hit = Bullet(s, 0.5f);
    struct Case {
        const char* what;
        int invulnerable, word, boneMode, maxHitPoints;
        float health;
    };
    const Case cases[] = {
        {"the damage switch", 1, 0, 0, 100, 1.0f},
        {"the global word", 0, 1, 0, 100, 1.0f},
        {"the camera's bone mode", 0, 0, 1, 100, 1.0f},
        {"a maximum of 0", 0, 0, 0, 0, 0.5f},
        {"a negative maximum", 0, 0, 0, -5, 0.5f},
    };
    // Each pass writes all the switches as well as the health, so no case inherits a setting from
    // the one before. The timer must be cleared too, because the shooter stands in view and a hit
    // that lands starts the slowing, which would block the next bullet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->m_health = 1.0f;
        player->m_hitTimer = 0.0f;
        player->m_invulnerable = c.invulnerable;
        PlayerInvulnerabilityWord = c.word;
        camera.mode = c.boneMode;
        player->m_maxHitPoints = c.maxHitPoints;
        player->OnHitByBullet(&hit);
        EXPECT_FLOAT_EQ(player->m_health, c.health);
    }
    // The fraction is 5 / 1 = 5 and is not capped at 1, so holding health at zero is left to the
    // code that applies it.
    EXPECT_FLOAT_EQ(PlayerDamageFraction(5.0f, 0), 5.0f);
}

TEST_F(PlayerHitsTest, FillingTheSettingsRecordClearsTheInvulnerabilityWord) {
    Shooter* s = MakeShooter(RwV3d{0.0f, 120.0f, 800.0f});
    const HitRecord hit = Bullet(s, 10.0f);
    // Defaults, and a record handed over by a host, both fill it.
    SettingsRecord* defaults = GetSettingsRecord();
    // This copy is a local, so the former record is set again at the end of the test, before the
    // copy goes out of scope.
    SettingsRecord hosts = *defaults;
    const std::function<void()> fills[] = {[] { ProfileDefaults(); }, [&] { SetSettingsRecord(&hosts); }};
    for (const auto& fill : fills) {
        player->m_health = 1.0f;
        player->m_hitTimer = 0.0f;
        // The word is raised again for each way of filling, so the second cannot pass on the first
        // one's clearing.
        PlayerInvulnerabilityWord = 1;
        fill();
        EXPECT_EQ(PlayerInvulnerabilityWord, 0);
        // The bullet shows that the cleared word really lets damage through again: 10 of 100
        // points leaves 0.9.
        player->OnHitByBullet(&hit);
        EXPECT_FLOAT_EQ(player->m_health, 0.9f);
    }
    SetSettingsRecord(defaults);
}

// The message hook in the test below is a lambda without captures, so it counts in a global, which
// is zeroed before each case.
int g_blocking = 0;

// A soldier in cover crouches: its pelvis, not its root, is where the
// player meets it, and one just ahead of the view is told it blocks.
TEST_F(PlayerHitsTest, ASoldierInCoverIsMetAtItsPelvisAndToldItBlocks) {
    void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
    ASSERT_NE(memory, nullptr);
    auto* soldier = new (memory) SoldierEntity();
    soldier->SetKindWord(0x22u);
    GameEntity::AddToList(soldier, eListSoldiers);
    RwFrame* root = RwFrameCreate();
    soldier->m_rootFrameRef.Set(root);
    soldier->m_rootFrameRef.SetOwner(soldier);
    RwMatrix* m = RwFrameGetMatrix(root);
    RwMatrixSetIdentity(m);
    m->pos = RwV3d{0.0f, 1120.0f, 100.0f};  // its root far above
    RwFrameUpdateObjects(root);
    soldier->SetState(eEntityCollision | eEntityScanned);
    RpClump* body = RpClumpCreate();
    RpClumpSetFrame(body, RwFrameCreate());
    // The pelvis is the second bone here, so its matrix is entry 1 of the array below.
    const RwInt32 ids[2] = {0, 1};
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(2, nullptr, ids, 0, 0);
    // No animation runs in this test, so the bone matrices are written by hand. The pelvis ends up
    // level with the player's point and 100 ahead of it, while the root is 1000 above.
    for (int i = 0; i < 2; ++i) RwMatrixSetIdentity(&h->pMatrixArray[i]);
    h->pMatrixArray[1].pos = RwV3d{0.0f, 120.0f, 100.0f};  // its pelvis just ahead
    // The hierarchy hangs on the clump's frame, so it can be reached from the render clump that
    // the soldier is given next.
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(body), h);
    soldier->m_renderClump.Set(body);
    // Only postMessage is replaced; the other services stay as they were, and the whole set is
    // restored after the cases.
    const EntityServices before = GetEntityServices();
    EntityServices s = before;
    s.postMessage = [](const char* name, AIObject*, const std::uint32_t*, int) {
        if (std::string(name) == "BlockingEntity") ++g_blocking;
    };
    SetEntityServices(s);
    // The node's contents do not matter to the cases: being in cover is expressed by the pointer
    // alone, null or not.
    PathGraphNode cover{};
    struct Case {
        const char* what;
        bool inCover;
        int told;
    };
    const Case cases[] = {{"out of cover: its root, far above", false, 0}, {"in cover: its pelvis, ahead", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        soldier->m_ai.m_currentCover = c.inCover ? &cover : nullptr;
        g_blocking = 0;
        player->OnEntityImpact(soldier);
        EXPECT_EQ(g_blocking, c.told);
    }
    // The pointer is cleared while the local node still exists, so the soldier is not destroyed
    // with a cover pointer set.
    soldier->m_ai.m_currentCover = nullptr;
    SetEntityServices(before);
    // The hierarchy is taken off the frame before it is destroyed, and both happen while the
    // soldier's clump still holds that frame.
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(body), nullptr);
    RpHAnimHierarchyDestroy(h);
    GameEntity::DestroyNow(soldier);
}

TEST_F(PlayerHitsTest, ABlastFallsOffToItsRadius) {
    struct Case {
        const char* what;
        float distance;
        float lost;
        int result;
    };
    // The loss falls in a straight line from 50 / 100 = 0.5 at the centre. At 200 of 400 half of
    // it is left, 0.25. At exactly 400 the blast still counts as reaching the player and returns 0
    // though nothing is lost, while 401 returns 1.
    const Case cases[] = {
        {"at its centre", 0.0f, 0.5f, 0},
        {"half way", 200.0f, 0.25f, 0},
        {"at its radius", 400.0f, 0.0f, 0},
        {"beyond", 401.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->m_health = 1.0f;
        int result = -1;
        // The result starts at -1, a value no case expects, so one that was never written would
        // show up.
        EXPECT_NEAR(Blast(RwV3d{0.0f, 120.0f, c.distance}, 400.0f, 50.0f, nullptr, &result), c.lost, 1e-5f);
        EXPECT_EQ(result, c.result);
    }
    // No damage, nothing at all.
    player->m_health = 1.0f;
    // The earlier cases shook the camera, so the list is emptied before checking that a blast
    // without damage adds nothing.
    camera.shakes.clear();
    EXPECT_FLOAT_EQ(Blast(RwV3d{0.0f, 120.0f, 0.0f}, 400.0f, 0.0f), 0.0f);
    EXPECT_TRUE(camera.shakes.empty());
    // Close by: the shock (a shake of 20, three times as long).
    Blast(RwV3d{0.0f, 120.0f, 10.0f}, 400.0f, 1.0f);
    ASSERT_FALSE(camera.shakes.empty());
    // The last shake is the one read, so the check does not depend on how many others the blast
    // caused before it.
    EXPECT_FLOAT_EQ(camera.shakes.back()[0], 20.0f);
    EXPECT_FLOAT_EQ(camera.shakes.back()[1], 60.0f);
}

TEST_F(PlayerHitsTest, AShapedBlastReadsThePostureFromItsHeightAbove) {
    ProjectileParams params;
    params.explosionValues[0] = 300.0f;  // crouched reach
    params.explosionValues[1] = 200.0f;  // prone reach
    params.explosionValues[4] = 100.0f;  // full damage
    // Full damage, 50 / 100 = 0.5, holds up to a distance of 100 and then falls to zero at the
    // posture's reach. Standing at 250 with reach 400 gives (400 - 250) / (400 - 100) = 0.5 of it,
    // so 0.25. Prone at 150 with reach 200 gives (200 - 150) / (200 - 100) = 0.5, again 0.25.
    struct Case {
        const char* what;
        float above;
        float distanceAlong;
        float lost;
    };
    // The player stands; distances are from the blast centre.
    const Case cases[] = {
        {"level, within the full radius", 0.0f, 50.0f, 0.5f},
        {"level, half way to the blast radius", 0.0f, 250.0f, 0.25f},
        {"91 above: crouched, beyond its reach", 91.0f, 310.0f, 0.0f},
        {"91 above: crouched, within it", 91.0f, 100.0f, 0.5f},
        {"146 above: prone, beyond its reach", 146.0f, 210.0f, 0.0f},
        {"146 above: prone, half way along its band", 146.0f, 150.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->m_health = 1.0f;
        // The distance is the slanted one from centre to player, so z is the remaining side of the
        // triangle: 91 above at a distance of 100 gives the root of 10000 - 8281, about 41.5. The
        // max keeps the root's argument from going negative if a case were closer than its height.
        const float z = std::sqrt(std::max(0.0f, c.distanceAlong * c.distanceAlong - c.above * c.above));
        EXPECT_NEAR(Blast(RwV3d{0.0f, 120.0f + c.above, z}, 400.0f, 50.0f, &params), c.lost, 1e-4f);
    }
    // A band of no width gives the full damage.
    float fraction = -1.0f;
    params.explosionValues[4] = 300.0f;
    // The full damage distance and the outer radius are now both 300, so the falloff would divide
    // by zero; at 299 the answer is the plain 50 / 100.
    EXPECT_TRUE(ShapedBlastFraction(params.explosionValues, 300.0f, 50.0f, 100, 0, 299.0f, &fraction));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    // Stance 2 is prone, whose reach of 200 ends short of 250, so the blast does not touch the
    // player and the function returns false.
    EXPECT_FALSE(ShapedBlastFraction(params.explosionValues, 300.0f, 50.0f, 100, 2, 250.0f, &fraction));
}

TEST_F(PlayerHitsTest, ConcussionRadiiOfNothingReachNothing) {
    // The strengths are set but the radii keep their defaults, so even a burst at the player's own
    // point must cause no shake.
    ParticleConcussion block;
    block.shakeAmount = 10.0f;
    block.shockStrength = 5.0f;
    player->ApplyParticleConcussion(block, RwV3d{0.0f, 120.0f, 0.0f});
    EXPECT_TRUE(camera.shakes.empty());
    block.shakeRadius = 100.0f;
    block.shakeTime = 7.0f;
    // At 50 of a radius of 100 the amount is halved from 10 to 5, while the time of 7 passes
    // through unscaled.
    player->ApplyParticleConcussion(block, RwV3d{0.0f, 120.0f, 50.0f});
    ASSERT_EQ(camera.shakes.size(), 1u);
    EXPECT_FLOAT_EQ(camera.shakes[0][0], 5.0f);
    EXPECT_FLOAT_EQ(camera.shakes[0][1], 7.0f);
}

TEST_F(PlayerHitsTest, TheHitShapeShrinksWithTheStanceAndHealthStaysWithinOneAndNone) {
    // The feet at 20, the eye 120 above them: a level ray at 120 meets a
    // standing player, and misses it prone.
    const RwV3d* p = player->GetPosition();
    // The position lies half the height above the feet, so the rays are measured from the feet and
    // do not depend on where the player was placed.
    const float feet = p->y - player->m_halfHeight;
    RwLine ray{RwV3d{0.0f, feet + 120.0f, -500.0f}, RwV3d{0.0f, feet + 120.0f, 500.0f}};
    float t = -1.0f;
    // Stance and eye height are written together, directly, since no frames run here that would
    // move the eye to match the stance.
    player->m_stance = 0;
    player->m_eyeHeight = 120.0f;
    EXPECT_EQ(player->TraceRay(1, &ray, &t, 1.0f), 1);
    // t starts at -1, so a positive value shows that the trace wrote it.
    EXPECT_GT(t, 0.0f);
    player->m_stance = 2;
    player->m_eyeHeight = 0.0f;
    EXPECT_EQ(player->TraceRay(1, &ray, &t, 1.0f), 0);
    // Both rays run along z through the player's axis, so height alone decides whether they hit.
    RwLine low{RwV3d{0.0f, feet + 20.0f, -500.0f}, RwV3d{0.0f, feet + 20.0f, 500.0f}};
    EXPECT_EQ(player->TraceRay(1, &low, &t, 1.0f), 1) << "prone, low down";

    player->m_health = 0.5f;
    // 0.5 + 0.75 would be 1.25 and is held at 1; taking 3 from that is held at 0. The call returns
    // the health after the limit.
    EXPECT_FLOAT_EQ(player->AddHealth(0.75f), 1.0f);
    EXPECT_FLOAT_EQ(player->AddHealth(-3.0f), 0.0f);
}

}  // namespace
