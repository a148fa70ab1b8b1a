// The mounted weapon entity: its arcs and cone, the burst and pause
// ranges, the twin gun's barrels, an AI user's rounds and aim and what it
// tells the user's script, the player's rounds and his retake, and the
// angle and key-buffer helpers.

#include "actors/pickup_fixture.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/mounted/mounted_weapon_objects.h"
#include "ai/controller/ai_data.h"
#include "animwriter/model_container_writer.h"
#include "platform/rw/rw_frame.h"
#include "test_entity.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

// One call of the postMessage hook. Name and arguments are copied, so an entry outlives the
// caller's buffers; the target stays a bare pointer that the tests compare but do not follow.
struct MountMessage {
    std::string name;
    const AIObject* target;
    std::vector<std::uint32_t> args;
};
// Global because the hook installed by SetUp is a lambda without captures and cannot reach the
// fixture. SetUp and TearDown both empty it, so no message carries over into the next test.
std::vector<MountMessage> g_mountMessages;

// A user of the weapon with an AI controller of its own (or none), and a
// stand-in AI object that the messages are addressed to.
class Gunner : public GameEntity {
public:
    // Placement new into memory that GameEntity::Allocate hands out; null when there is none. The
    // controller is attached last, when the root frame is set and GetAIController already returns
    // it.
    static Gunner* Create(const RwV3d& at, bool withAI) {
        void* memory = GameEntity::Allocate(PlayerEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) Gunner();
        e->SetKindWord(eKindSoldier | 1);
        e->m_rootFrameRef.Set(TestFrameAt(at));
        e->m_withAI = withAI;
        if (withAI) e->m_ai.Attach(e);
        return e;
    }
    // The order matters: GetAIObject has to return null before Detach runs. The virtual calls made
    // from here still reach Gunner's own overrides, because the Gunner part is the one being
    // destroyed.
    ~Gunner() override {
        // The controller lets go of its AI object's registrations: the
        // stand-in is no AI object of the script's.
        m_standsIn = false;
        if (m_withAI) m_ai.Detach();
    }
    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return m_withAI ? &m_ai : nullptr; }
    // The address of an int dressed up as an AI object. It serves to tell who a message went to;
    // nothing may look behind it. It does not depend on m_withAI, so a gunner without a controller
    // can still be addressed.
    AIObject* GetAIObject() override { return m_standsIn ? reinterpret_cast<AIObject*>(&m_standIn) : nullptr; }
    AIData m_ai;
    bool m_withAI = false;
    bool m_standsIn = true;
    alignas(8) int m_standIn = 0;
};

// Reads s[0] to s[3], so the string needs at least four characters.
std::uint32_t TagMountedWeapon(const char* s) { return FourCC(s[0], s[1], s[2], s[3]); }


class MountedWeaponTest : public PickupTest {
protected:
    // The definitions and services are shared by the whole program. Both are copied before
    // anything here changes them, and TearDown puts the copies back, so a test may alter any field
    // of a definition.
    void SetUp() override {
        PickupTest::SetUp();
        for (int k = 0; k < kMountedWeaponKinds; ++k) m_savedDefs[k] = *MountedWeaponDef::Get(k);
        m_savedServices = GetEntityServices();
        EntityServices s = m_savedServices;
        s.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
            // With null args the range is args to args + 0, an empty vector, whatever count says.
            g_mountMessages.push_back(MountMessage{name, target, std::vector<std::uint32_t>(args, args + (args ? count : 0))});
        };
        SetEntityServices(s);
        g_mountMessages.clear();
        m_gun = LoadGun("Test+Mounted+Gun", true);
        m_plainGun = LoadGun("Test+Mounted+Plain", false);
        // Kinds 1 and 4 start from a blank record, so the tests depend on the values below and not
        // on the game's data. The other kinds keep theirs.
        for (int kind : {1, 4}) {
            MountedWeaponDef& d = *MountedWeaponDef::Get(kind);
            d = MountedWeaponDef{};
            d.modelId = m_gun;
            d.projectileSpeed = 10.0f;
            d.shotInterval = 5.0f;
            d.damage = 12;
            d.reloadAmmo = 10;
            d.pitchLimit = 30.0f;
            d.yawLimit = 60.0f;
            d.boundsSize = 20.0f;
        }
        m_trigger = new (std::nothrow) MountedWeaponTrigger();
        // The round counts differ on purpose: 3 for an AI user, 5 at the start, 10 in the kind's
        // reload. The value of m_ammo thus shows which source filled it.
        m_trigger->m_usableBy = 7;
        m_trigger->m_npcAmmo = 3;
        m_trigger->m_startAmmo = 5;
    }
    // The weapons go first, while their users and the trigger they were made from still exist,
    // then the gunners, then the trigger.
    void TearDown() override {
        for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e;) {
            // Read before DestroyNow, after which e must not be touched.
            GameEntity* next = e->m_next;
            GameEntity::DestroyNow(e);
            e = next;
        }
        for (Gunner* g : m_gunners) GameEntity::DestroyNow(g);
        m_gunners.clear();
        delete m_trigger;
        m_trigger = nullptr;
        for (int k = 0; k < kMountedWeaponKinds; ++k) *MountedWeaponDef::Get(k) = m_savedDefs[k];
        SetEntityServices(m_savedServices);
        g_mountMessages.clear();
        PickupTest::TearDown();
    }
    // The gun: a mount at the root and the "weapon" part on a pivot frame
    // 40 up; with barrels, the twin's four points ahead of the pivot.
    static GodID LoadGun(const char* key, bool barrels) {
        bankwriter::ModelDesc model;
        model.key = key;
        rwwriter::ClumpDesc& c = model.geometry;
        rwwriter::FrameDesc pivot;
        pivot.pos = RwV3d{0.0f, 40.0f, 0.0f};
        pivot.parent = 0;
        c.frames.push_back(pivot);
        rwwriter::GeometryDesc mount = rwwriter::BoxGeometry(5.0f);
        mount.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"mount"}});
        rwwriter::GeometryDesc barrel = rwwriter::BoxGeometry(3.0f);
        // The geometry's "name" entry tells the parts apart; the first test expects a model built
        // like this to yield a weapon part.
        barrel.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"weapon"}});
        c.geometries = {mount, barrel};
        c.atomics = {rwwriter::AtomicDesc{0, 0, 0x05}, rwwriter::AtomicDesc{1, 1, 0x05}};
        // GetUsePoint is expected to report this point, hence the z of -30 in the use point test.
        std::vector<animwriter::AttachPointDesc> points = {{TagMountedWeapon("MONA"), 0, At(0.0f, 0.0f, -30.0f)}};
        if (barrels) {
            // FR01 and FR02 lie at height 40, FR03 and FR04 at 30, each pair 5 to either side. The
            // twin gun test recognises a barrel by these coordinates.
            points.push_back({TagMountedWeapon("FR01"), 0, At(-5.0f, 40.0f, 20.0f)});
            points.push_back({TagMountedWeapon("FR02"), 0, At(5.0f, 40.0f, 20.0f)});
            points.push_back({TagMountedWeapon("FR03"), 0, At(-5.0f, 30.0f, 20.0f)});
            points.push_back({TagMountedWeapon("FR04"), 0, At(5.0f, 30.0f, 20.0f)});
        }
        model.attachPoints = points;
        return LoadModel(model);
    }
    // Writes the kind into the one shared trigger, so a weapon made earlier in the same test sees
    // its trigger change too. Null when the kind has no record or its model is not found.
    MountedWeaponEntity* Make(int kind = 1) {
        m_trigger->m_kind = kind;
        return MountedWeaponEntity::Create(m_trigger);
    }
    // The fixture keeps the gunner and destroys it in TearDown; a test must not destroy it itself,
    // or it would be destroyed twice.
    Gunner* MakeGunner(const RwV3d& at, bool withAI) {
        Gunner* g = Gunner::Create(at, withAI);
        if (g) m_gunners.push_back(g);
        return g;
    }
    static int Count(const char* name) {
        int n = 0;
        for (const MountMessage& p : g_mountMessages) n += p.name == name;
        return n;
    }
    // Points into the vector, so it is good only until the next message is posted or the list is
    // cleared.
    static const MountMessage* Last() { return g_mountMessages.empty() ? nullptr : &g_mountMessages.back(); }
    // The user's target, set as its controller keeps it (without the sight
    // test that setting it runs).
    static void Aim(Gunner* g, GameEntity* target) {
        // A null target empties the handle. The time is reset to 0 as well, so a test that wants
        // another target time has to set it after this call.
        StoreEntityHandle(&g->m_ai.m_target, target);
        g->m_ai.m_targetTime = 0.0f;
    }
    // Puts the time since the last shot one past the interval, so that Fire is not refused for
    // coming too soon.
    static void Ready(MountedWeaponEntity* w) { w->m_timeSinceShot = w->m_fireInterval + 1.0f; }

    GodID m_gun, m_plainGun;
    MountedWeaponTrigger* m_trigger = nullptr;
    std::vector<Gunner*> m_gunners;
    MountedWeaponDef m_savedDefs[kMountedWeaponKinds];
    EntityServices m_savedServices;
};

TEST_F(MountedWeaponTest, ATriggerMakesAWeaponOfItsKindAndNoModelMakesNone) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->AsMountedWeaponEntity(), w);
    EXPECT_EQ(w->m_kind, 1);
    // The trigger's start rounds, neither the AI's 3 nor the kind's reload of 10.
    EXPECT_EQ(w->m_ammo, 5);
    EXPECT_NE(w->m_weaponPart, nullptr);
    EXPECT_EQ(w->m_barrelSide, 1);
    EXPECT_EQ(w->m_playerMayUse, 1);
    EXPECT_EQ(w->KindWord() & eKindMountedWeapon, eKindMountedWeapon);
    EXPECT_EQ(w->UsesAsset(m_gun), 1);
    EXPECT_EQ(w->UsesAsset(m_plainGun), 0);
    EXPECT_EQ(GetEntityList(eListMountedWeapons).head, w);

    // No model is loaded under this key, so kind 2 has a record but nothing to build from.
    MountedWeaponDef::Get(2)->modelId = GodKey("Test+Mounted+Missing");
    EXPECT_EQ(Make(2), nullptr);
    // Kinds from 7 on have no record: no weapon.
    EXPECT_EQ(Make(7), nullptr);
    EXPECT_EQ(Make(-1), nullptr);
    // The refused attempts must not leave a half-made weapon in the list: w alone is counted.
    int live = 0;
    for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) ++live;
    EXPECT_EQ(live, 1);
}

TEST_F(MountedWeaponTest, LimitsOf180Or360TurnAFullCircleKeptWithinOneTurnByTheUpdate) {
    ASSERT_NE(MakePlayer(), nullptr);
    struct Case {
        float limit, turn, afterTurn, afterUpdate;
    } cases[] = {{180.0f, 370.0f, 370.0f, 10.0f}, {360.0f, -380.0f, -380.0f, -20.0f},
                 {360.0f, 360.0f, 360.0f, 360.0f}, {360.0f, -360.0f, -360.0f, 0.0f},
                 {60.0f, 370.0f, 60.0f, 60.0f}};
    // TurnBy leaves a full-circle yaw as it is and Update takes one turn off: 370 becomes 10, -380
    // becomes -20. The ends differ: 360 stays while -360 becomes 0. With a limit of 60, TurnBy
    // itself already stops 370 at 60.
    for (const Case& c : cases) {
        MountedWeaponDef::Get(1)->yawLimit = c.limit;
        MountedWeaponEntity* w = Make();
        ASSERT_NE(w, nullptr);
        w->AttachEntity(player);
        w->TurnBy(c.turn, 0.0f);
        EXPECT_FLOAT_EQ(w->m_yaw, c.afterTurn) << c.limit << " " << c.turn;
        w->Update(1.0f);
        EXPECT_FLOAT_EQ(w->m_yaw, c.afterUpdate) << c.limit << " " << c.turn;
        w->DetachEntity(player);
        GameEntity::DestroyNow(w);
    }
}

// The cosines are those of the limit in force: 0.57357 is cos 55, 0.8660254 is cos 30. A trigger
// limit of -1 leaves the kind's in place, so 60 and 80 are both cut to 55 and 30 passes. With 80
// in the kind and 30 in the trigger, 30 wins.
TEST_F(MountedWeaponTest, TheConeIsNeverWiderThan55DegreesAndTheTriggerOverridesTheKind) {
    struct Case {
        float kindLimit, triggerLimit, cosine;
    } cases[] = {{60.0f, -1.0f, 0.57357f}, {80.0f, -1.0f, 0.57357f}, {30.0f, -1.0f, 0.8660254f},
                 {80.0f, 30.0f, 0.8660254f}};
    for (const Case& c : cases) {
        MountedWeaponDef::Get(1)->yawLimit = MountedWeaponDef::Get(1)->pitchLimit = c.kindLimit;
        m_trigger->m_yawLimit = m_trigger->m_pitchLimit = c.triggerLimit;
        MountedWeaponEntity* w = Make();
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->m_cosYawLimit, c.cosine, 1e-5f) << c.kindLimit << " " << c.triggerLimit;
        EXPECT_NEAR(w->m_cosPitchLimit, c.cosine, 1e-5f);
        GameEntity::DestroyNow(w);
    }
}

TEST_F(MountedWeaponTest, BurstAndPauseRangesDoNotDependOnTheOrderOfTheirEnds) {
    MountedWeaponDef& d = *MountedWeaponDef::Get(1);
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    // The first round gives bursts 3 and 1 with pauses 30 and 10, the second the same ends
    // swapped. The weapon was made before these writes, so the getters have to read the kind's
    // record when called, not a copy from creation.
    for (float a : {3.0f, 1.0f}) {
        d.burstLengthA = a;
        d.burstLengthB = 4.0f - a;
        d.pauseLengthA = a * 10.0f;
        d.pauseLengthB = 40.0f - a * 10.0f;
        EXPECT_FLOAT_EQ(w->GetMinBurstLength(), 1.0f);
        EXPECT_FLOAT_EQ(w->GetMaxBurstLength(), 3.0f);
        EXPECT_FLOAT_EQ(w->GetMinPauseLength(), 10.0f);
        EXPECT_FLOAT_EQ(w->GetMaxPauseLength(), 30.0f);
    }
}

TEST_F(MountedWeaponTest, TheTwinGunAlternatesItsBarrelPairsAndSpreadsOnlyTheFirstShotOfAPair) {
    MountedWeaponDef::Get(4)->spread = 5.0f;
    MountedWeaponEntity* w = Make(4);
    ASSERT_NE(w, nullptr);
    Gunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, false);
    ASSERT_EQ(w->AttachNPC(g), 1);
    struct Pair {
        // The two muzzles expected of each shot: the upper pair, the lower pair, then the upper
        // again.
        float x0, y0, x1, y1;
    } pairs[] = {{-5.0f, 40.0f, 5.0f, 40.0f}, {-5.0f, 30.0f, 5.0f, 30.0f}, {-5.0f, 40.0f, 5.0f, 40.0f}};
    for (const Pair& p : pairs) {
        Ready(w);
        const int before = ProjectileManager::LiveCount(0);
        ASSERT_EQ(w->Fire(), 1);
        ASSERT_EQ(ProjectileManager::LiveCount(0), before + 2);
        // The newest two, in spawn order.
        Projectile* first = nullptr;
        Projectile* second = nullptr;
        // The pair is found by where it starts, not by its index; LiveAt gives null for an index
        // that holds nothing. This works because no projectile has been moved since Fire.
        for (std::uint32_t i = 0; i < 768; ++i) {
            Projectile* q = ProjectileManager::LiveAt(0, i);
            if (!q) continue;
            if (std::fabs(q->position.x - p.x0) < 1e-3f && std::fabs(q->position.y - p.y0) < 1e-3f) first = q;
            if (std::fabs(q->position.x - p.x1) < 1e-3f && std::fabs(q->position.y - p.y1) < 1e-3f) second = q;
        }
        ASSERT_NE(first, nullptr) << p.y0;
        ASSERT_NE(second, nullptr) << p.y1;
        // Both fly along the first's spread direction at the kind's speed.
        EXPECT_NEAR(first->velocity.x, second->velocity.x, 1e-5f);
        EXPECT_NEAR(first->velocity.y, second->velocity.y, 1e-5f);
        // The spread may turn the direction but not change the speed, which stays the kind's
        // projectileSpeed of 10.
        const float speed = std::sqrt(first->velocity.x * first->velocity.x + first->velocity.y * first->velocity.y +
                                      first->velocity.z * first->velocity.z);
        EXPECT_NEAR(speed, 10.0f, 1e-3f);
        // The third shot leaves from the same points as the first. Projectiles left over from an
        // earlier round would match the search above.
        ProjectileManager::ReleaseAll();
    }
}

// The part's muzzle is the pivot's height of 40 with the offset of 25 ahead. Barrels 1 to 4 have
// no point in the plain model and 9 is no barrel of the gun; all must give the same place as -1,
// which asks for the part itself.
TEST_F(MountedWeaponTest, AMissingBarrelPointGivesThePartsMuzzle) {
    MountedWeaponDef::Get(4)->modelId = m_plainGun;
    MountedWeaponDef::Get(4)->muzzleOffset = RwV3d{0.0f, 0.0f, 25.0f};
    MountedWeaponEntity* w = Make(4);
    ASSERT_NE(w, nullptr);
    RwMatrix part, barrel;
    w->GetMuzzleMatrix(&part, -1);
    EXPECT_NEAR(part.pos.y, 40.0f, 1e-4f);
    EXPECT_NEAR(part.pos.z, 25.0f, 1e-4f);
    for (int which : {1, 2, 3, 4, 9}) {
        w->GetMuzzleMatrix(&barrel, which);
        EXPECT_NEAR(barrel.pos.z, part.pos.z, 1e-4f) << which;
        EXPECT_NEAR(barrel.pos.y, part.pos.y, 1e-4f) << which;
    }
}

TEST_F(MountedWeaponTest, AnAIUsersLastRoundPostsOutOfAmmoAndReloadsInTheSameShot) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Gunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, false);
    ASSERT_EQ(w->AttachNPC(g), 1);
    EXPECT_EQ(w->m_ammo, 3) << "the trigger's AI rounds on attach";
    EXPECT_EQ(Count("EntityAttachedToWeapon"), 0) << "a trigger without an AI object hears nothing";
    w->SetTriggerHeld(1);
    // The rounds go 3, 2, 1, 0. The shot that reaches 0 still counts as fired, and within that
    // same call it posts the message, refills to the kind's 10 and releases the trigger.
    for (int shot = 1; shot <= 3; ++shot) {
        Ready(w);
        ASSERT_EQ(w->Fire(), 1) << shot;
        EXPECT_EQ(Count("OutOfAmmo"), shot == 3 ? 1 : 0) << shot;
    }
    EXPECT_EQ(w->m_ammo, 10);
    EXPECT_EQ(w->m_triggerHeld, 0);
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->target, g->GetAIObject());
    // Too soon after a shot nothing fires.
    EXPECT_EQ(w->Fire(), 0);
    // Another user is refused while this one holds it; leaving gives the
    // trigger's rounds back.
    Gunner* other = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, false);
    EXPECT_EQ(w->AttachNPC(other), 0);
    EXPECT_EQ(w->IsAvailableTo(other), 0);
    // Detaching someone who is not the user must change nothing; g still holds the weapon.
    w->DetachNPC(other);
    EXPECT_EQ(w->User(), g);
    w->DetachNPC(g);
    EXPECT_EQ(w->User(), nullptr);
    // Back to the trigger's 3 for AI users, neither the 10 left after the reload nor the start
    // value of 5.
    EXPECT_EQ(w->m_ammo, 3);
}

TEST_F(MountedWeaponTest, ThePlayerSpendsNoRoundsButNeedsOneAndCannotRetakeInTheFrameHeLeft) {
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, -40.0f}), nullptr);
    m_trigger->m_startAmmo = 0;
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MountedWeaponEntity::FindInReach(player), w);
    w->AttachEntity(player);
    EXPECT_EQ(player->m_onMountedWeapon, 1);
    EXPECT_EQ(w->PlayerUser(), player);
    // Called once for both attempts below: neither the refused shot nor Reloaded may restart the
    // wait between shots.
    Ready(w);
    EXPECT_EQ(w->Fire(), 0) << "no rounds: no shot";
    w->Reloaded();
    ASSERT_EQ(w->m_ammo, 10);
    EXPECT_EQ(w->Fire(), 1);
    EXPECT_EQ(w->m_ammo, 10);
    EXPECT_EQ(w->m_shotSide, 1);

    w->DetachEntity(player);
    EXPECT_EQ(player->m_onMountedWeapon, 0);
    // While this flag is set FindInReach passes the weapon over. PostUpdate clears it, so the
    // player can take the weapon again from the next frame.
    EXPECT_EQ(w->m_justLeft, 1);
    EXPECT_EQ(MountedWeaponEntity::FindInReach(player), nullptr);
    w->PostUpdate(1.0f);
    EXPECT_EQ(MountedWeaponEntity::FindInReach(player), w);

    // Out of reach, or not for the player, it is not offered.
    m_trigger->m_usableBy = MountedWeaponTrigger::kUsableByOthers;
    // The trigger was changed after the weapon was made, so the search has to follow the trigger's
    // present value.
    EXPECT_EQ(MountedWeaponEntity::FindInReach(player), nullptr);
    // Restored first, so that the distance alone explains the next refusal.
    m_trigger->m_usableBy = 7;
    MoveTo(RwV3d{500.0f, 120.0f, 0.0f});
    EXPECT_EQ(MountedWeaponEntity::FindInReach(player), nullptr);
}

TEST_F(MountedWeaponTest, TheAIAimTurnsFiveDegreesAFrameAndCallsItOnTargetWithinSeven) {
    struct Case {
        float degrees;
        const char* posted;
        float turned;
    } cases[] = {{8.0f, "StopFiringMountedWeapon", 5.0f}, {6.0f, "OKToFireMountedWeapon", 5.0f},
                 {3.0f, "OKToFireMountedWeapon", 3.0f}};
    // The angle is judged before the turn: at 8 degrees the turn of 5 would leave 3, yet the
    // answer is still to stop. At 6 it may fire although the aim lags by 1, and at 3 it turns just
    // those 3 without overshooting.
    for (const Case& c : cases) {
        MountedWeaponEntity* w = Make();
        ASSERT_NE(w, nullptr);
        Gunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, true);
        // The target, seen (it has no controller of its own), off the
        // muzzle's axis to the side.
        const float r = c.degrees * 3.14159265f / 180.0f;
        // At the pivot's height of 40, so that the aim is off to the side and not in pitch.
        Gunner* target = MakeGunner(RwV3d{1000.0f * std::sin(r), 40.0f, 1000.0f * std::cos(r)}, false);
        ASSERT_EQ(w->AttachNPC(g), 1);
        Aim(g, target);
        // Drops whatever attaching posted, so that Last() can come from UpdateNPCAim alone.
        g_mountMessages.clear();
        w->UpdateNPCAim();
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->name, c.posted) << c.degrees;
        // The z of the aim's unit direction is the cosine of its angle to straight ahead. Rounding
        // can push it slightly past 1, where acos would give NaN, hence the clamp.
        const float turned = std::acos(std::clamp(w->m_npcAim.at.z, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        EXPECT_NEAR(turned, c.turned, 0.05f) << c.degrees;
        EXPECT_GT(w->m_npcAim.at.x, 0.0f) << "toward the target";
        GameEntity::DestroyNow(w);
    }
}

TEST_F(MountedWeaponTest, StopFiringSaysWhetherTheTargetIsSeenAndWhetherItIsNew) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Gunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, true);
    ASSERT_EQ(w->AttachNPC(g), 1);
    // Each call may turn the aim by 5 degrees, so the three cases meet the target at about 30, 25
    // and 20 degrees. All lie beyond 7, and the answer stays StopFiringMountedWeapon.
    const float r = 30.0f * 3.14159265f / 180.0f;
    Gunner* seen = MakeGunner(RwV3d{1000.0f * std::sin(r), 40.0f, 1000.0f * std::cos(r)}, false);
    struct Case {
        Gunner* target;
        float targetTime;
        std::uint32_t a, b;
    } cases[] = {{seen, 0.0f, 1, 1}, {seen, 9.5f, 1, 1}, {seen, 10.0f, 1, 0}};
    for (const Case& c : cases) {
        Aim(g, c.target);
        // Has to follow Aim, which sets the time to 0.
        g->m_ai.m_targetTime = c.targetTime;
        g_mountMessages.clear();
        w->UpdateNPCAim();
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->name, "StopFiringMountedWeapon");
        ASSERT_EQ(Last()->args.size(), 2u);
        EXPECT_EQ(Last()->args[0], c.a) << c.targetTime;
        EXPECT_EQ(Last()->args[1], c.b) << c.targetTime;
    }
    // Without a target: stop, neither seen nor new.
    Aim(g, nullptr);
    // The list is not cleared before this call, but the last case left {1, 0}, so an update that
    // posted nothing would still fail the check for {0, 0}.
    w->UpdateNPCAim();
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->name, "StopFiringMountedWeapon");
    EXPECT_EQ(Last()->args, (std::vector<std::uint32_t>{0, 0}));
}

TEST_F(MountedWeaponTest, ATargetAtTheMuzzleCountsAsOnTargetWithoutATurn) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Gunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -40.0f}, true);
    RwMatrix muzzle;
    w->GetMuzzleMatrix(&muzzle, -1);
    // One thousandth from the muzzle, the direction to the target is too short to aim by. The aim
    // must stay as it was and must not turn into NaN from dividing by almost nothing.
    Gunner* target = MakeGunner(RwV3d{muzzle.pos.x + 0.001f, muzzle.pos.y, muzzle.pos.z}, false);
    ASSERT_EQ(w->AttachNPC(g), 1);
    Aim(g, target);
    const RwMatrix before = w->m_npcAim;
    w->UpdateNPCAim();
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->name, "OKToFireMountedWeapon");
    EXPECT_FLOAT_EQ(w->m_npcAim.at.z, before.at.z);
    EXPECT_FALSE(std::isnan(w->m_npcAim.at.x));
}

TEST_F(MountedWeaponTest, NonFiniteTurnsAreIgnoredAndThePitchKeepsItsLimit) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    // The yaw of 10 is within its limit of 60, while the pitch of 50 is cut to 30.
    w->TurnBy(10.0f, 50.0f);
    EXPECT_FLOAT_EQ(w->m_yaw, 10.0f);
    EXPECT_FLOAT_EQ(w->m_pitch, 30.0f);
    w->TurnBy(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    // A bad value in either half drops the whole call: had only the infinite pitch been ignored,
    // the yaw would now be 11.
    w->TurnBy(1.0f, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(w->m_yaw, 10.0f);
    EXPECT_FLOAT_EQ(w->m_pitch, 30.0f);
}

TEST_F(MountedWeaponTest, TheUsePointClaimsNoNodeWithoutAGraphAndTheArcTakesPointsAhead) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_pathNode, -1);
    RwMatrix use;
    ASSERT_EQ(w->GetUsePoint(&use, 1, 0), 1);
    EXPECT_NEAR(use.pos.z, -30.0f, 1e-4f);
    EXPECT_EQ(w->IsPointInArc(RwV3d{0.0f, 0.0f, 500.0f}, 0.0f, 0.0f), 1);
    // Straight behind, then almost 89 degrees to the side: both outside a cone that reaches 55
    // degrees at most.
    EXPECT_EQ(w->IsPointInArc(RwV3d{0.0f, 0.0f, -500.0f}, 0.0f, 0.0f), 0);
    EXPECT_EQ(w->IsPointInArc(RwV3d{500.0f, 0.0f, 10.0f}, 0.0f, 0.0f), 0);
}

TEST_F(MountedWeaponTest, TheZoomNarrowsTheViewOverItsTimeAndAZoomOfNoTimeOrFactorIsSound) {
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, -40.0f}), nullptr);
    // This is the player fixture's level trigger, not m_trigger. Its view is what the weapon notes
    // as the base when the player attaches.
    trigger->m_fovTan = 0.8f;
    struct Case {
        float time, factor, halfway, end;
    } cases[] = {{10.0f, 2.0f, 0.6f, 0.4f}, {0.0f, 2.0f, 0.4f, 0.4f}, {-3.0f, 4.0f, 0.2f, 0.2f},
                 {10.0f, 0.0f, 0.8f, 0.8f}, {10.0f, -2.0f, 0.8f, 0.8f}};
    // The end value is 0.8 divided by the factor, reached linearly: with factor 2 over a time of
    // 10, the first 5 lead to 0.6 and the next 5 to 0.4. A time of zero or less arrives in the
    // first update, and a factor of zero or less leaves 0.8 alone.
    for (const Case& c : cases) {
        MountedWeaponDef& d = *MountedWeaponDef::Get(1);
        d.canZoom = 1;
        d.zoomTime = c.time;
        d.zoomFactor = c.factor;
        MountedWeaponEntity* w = Make();
        ASSERT_NE(w, nullptr);
        w->AttachEntity(player);
        EXPECT_FLOAT_EQ(w->m_baseViewWindow, 0.8f);
        w->SetZoom(1);
        w->PostUpdate(5.0f);
        EXPECT_NEAR(player->m_fov, c.halfway, 1e-5f) << c.time << " " << c.factor;
        w->PostUpdate(5.0f);
        EXPECT_NEAR(player->m_fov, c.end, 1e-5f) << c.time << " " << c.factor;
        EXPECT_EQ(w->m_zoomTransition, 0);
        EXPECT_FALSE(std::isnan(player->m_fov));
        w->SetZoom(0);
        w->DetachEntity(player);
        // No PostUpdate runs between SetZoom(0) and this check, so the view has to come back at
        // once instead of by a gradual zoom out.
        EXPECT_FLOAT_EQ(player->m_fov, 0.8f) << "leaving gives the trigger's view back";
        GameEntity::DestroyNow(w);
    }
    // A kind that cannot zoom does not.
    MountedWeaponDef::Get(1)->canZoom = 0;
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    w->SetZoom(1);
    EXPECT_EQ(w->m_zoomed, 0);
}

TEST(MountedWeaponMath, AnglesOfAMatrixAndTheKeyBufferHelpers) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d y{0.0f, 1.0f, 0.0f};
    RwMatrixRotate(&m, &y, 30.0f, rwCOMBINEREPLACE);
    float a[3];
    MatrixToAngles(m, a);
    EXPECT_NEAR(a[0], 0.0f, 1e-4f);
    // Taken without its sign, so the check holds whichever way a positive turn about y is counted.
    EXPECT_NEAR(std::fabs(a[1]), 30.0f, 1e-3f);
    EXPECT_NEAR(a[2], 0.0f, 1e-4f);
    // Up along x: the pole.
    m.up = RwV3d{1.0f, 0.0f, 0.0f};
    // With up along x the first angle is 90, and the other two turn about the same axis. The third
    // is fixed at 0, so the result stays definite.
    MatrixToAngles(m, a);
    EXPECT_FLOAT_EQ(a[0], 90.0f);
    EXPECT_FLOAT_EQ(a[2], 0.0f);

    // The identity quaternion, with w last. A zero turn in mode 0 has to leave it unchanged.
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RotateKeyframeBone(q, RwV3d{0.0f, 1.0f, 0.0f}, 0.0f, 0);
    EXPECT_FLOAT_EQ(q[3], 1.0f);
    RotateKeyframeBone(q, RwV3d{0.0f, 1.0f, 0.0f}, 90.0f, 0);
    RotateKeyframeBone(q, RwV3d{0.0f, 1.0f, 0.0f}, 90.0f, 0);
    // One quarter turn has y = sin 45 = 0.707; two add up to a half turn with y = 1 and w near 0.
    EXPECT_NEAR(std::fabs(q[1]), 1.0f, 1e-5f) << "two quarter turns make a half turn";
    // Mode 1 discards the half turn. Had the zero turn been combined instead, w would have stayed
    // near 0.
    RotateKeyframeBone(q, RwV3d{1.0f, 0.0f, 0.0f}, 0.0f, 1);
    EXPECT_FLOAT_EQ(q[3], 1.0f) << "replace sets the turn, even a zero one";

    EXPECT_EQ(KeyBufferMaskBit(0), 1ull);
    EXPECT_EQ(KeyBufferMaskBit(63), 1ull << 63);
    // Shifting a 64-bit value by 64 or by a negative count is undefined in C++, so the helper has
    // to answer 0 for bones outside 0 to 63.
    EXPECT_EQ(KeyBufferMaskBit(64), 0ull);
    EXPECT_EQ(KeyBufferMaskBit(-1), 0ull);
}

}  // namespace
