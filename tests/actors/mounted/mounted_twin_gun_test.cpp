// The twin mounted gun's moving parts: the bones that turn with the aim
// over whatever animation plays, the key buffer they are kept in, the fire
// animation of the pair that fires, its muzzle flashes and its end, the
// rest pose after it, and the player on the seat bone. Also the bullets'
// records, which a later shot of another gun must leave alone.

#include "actors/pickup_fixture.h"

#include "actors/defs/god_mounted_weapon_def.h"
#include "ai/controller/ai_data.h"
#include "test_entity.h"
#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/mounted/mounted_weapon_objects.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "animwriter/twin_gun_anims.h"
#include "bankwriter/twin_gun_model.h"
#include "core/name_hash.h"
#include "god/god_asset_factory.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/animation/entity_anim_services.h"
#include "world/banks/model_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr float kFireSeconds = 0.1f;  // six frames
constexpr std::uint32_t kFlashParticle = 0x4F;
constexpr float kPi = 3.14159265f;

// One record for each particle system the animation code asks for. The followed tag stays 0 until
// the follow callback fills it in.
struct Flash {
    RwV3d at;
    std::uint32_t definition;
    std::uint32_t followedTag;
};
std::vector<Flash> g_flashes;
// Only the address matters: it is what the spawn callback returns as the new system, and the
// follow callback compares against it to know its own flashes.
int g_flashToken = 0;

// Reads exactly the first four characters, so the string must have at least that many.
std::uint32_t Tag(const char* s) { return FourCC(s[0], s[1], s[2], s[3]); }

// Gives the tests their expected directions without going through the bones. Positive pitch tips
// +z downwards and positive yaw swings +z towards +x: (0, 0, 1) at pitch 30 becomes (0, -0.5,
// 0.866), so an aim above the horizon has a negative pitch.
RwV3d Rotated(const RwV3d& v, float yawDegrees, float pitchDegrees) {
    // Pitch about x first (the child bone), then yaw about y.
    const float p = pitchDegrees * kPi / 180.0f, y = yawDegrees * kPi / 180.0f;
    const RwV3d a{v.x, v.y * std::cos(p) - v.z * std::sin(p), v.y * std::sin(p) + v.z * std::cos(p)};
    return RwV3d{a.x * std::cos(y) + a.z * std::sin(y), a.y, -a.x * std::sin(y) + a.z * std::cos(y)};
}

// A soldier-like user with an AI controller, and a plain target.
class AIGunner : public GameEntity {
public:
    // The object is built in memory from the entity allocator, so it has to go through
    // GameEntity::DestroyNow and not a plain delete. Gives null when the allocation fails.
    static AIGunner* Create(const RwV3d& at, bool withAI) {
        void* memory = GameEntity::Allocate(PlayerEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) AIGunner();
        e->SetKindWord(eKindSoldier | 1);
        e->m_rootFrameRef.Set(TestFrameAt(at));
        e->m_withAI = withAI;
        if (withAI) e->m_ai.Attach(e);
        return e;
    }
    // Detaches only what Create attached, and does so while m_ai still exists, as members are
    // destroyed after this body has run.
    ~AIGunner() override {
        if (m_withAI) m_ai.Detach();
    }
    int UsesAsset(GodID) override { return 0; }
    // A gunner made without AI reports no controller, which is how the tests get a plain target
    // from the same class.
    AIData* GetAIController() override { return m_withAI ? &m_ai : nullptr; }
    AIData m_ai;
    bool m_withAI = false;
};

// Sets up one animation bank, one model and one kind asset shared by kinds 1, 2 and the twin kind,
// so differences between guns in these tests come from the kind. The definition table and the
// animation services are global, so both are saved here and put back in TearDown.
class TwinGunTest : public PickupTest {
protected:
    void SetUp() override {
        // The kind assets' maker, before the database's pools are made.
        ASSERT_TRUE(GodAssetRegisterClass<GodMountedWeaponDef>(GodMountedWeaponDef::kType));
        PickupTest::SetUp();
        ClockReset();
        AnimSystemStart();
        AnimBanksInit();
        ASSERT_TRUE(AnimBanksSetup(1, 16384, nullptr));
        // The bank is written and parsed in memory. Its clips last kFireSeconds and carry
        // kFlashParticle, the two values the tests later check for, and slot 0 is then marked
        // active by hand.
        const std::vector<std::uint8_t> bytes =
            animwriter::WriteBank(animwriter::TwinGunBank(animwriter::TwinGunClipNames{}, kFireSeconds, kFlashParticle));
        GodMemoryStream in(bytes.data(), bytes.size());
        ASSERT_TRUE(AnimBankParseIntoSlot(&in, AnimBankRequest{0, GodID{1, 1}, "twin"}));
        AnimBankSlotAt(0)->flags = kAnimBankSlotActive;

        m_savedAnimServices = GetEntityAnimServices();
        // Starts from a copy of the current services, so the ones not replaced below keep working
        // as before.
        EntityAnimServices s = m_savedAnimServices;
        // Records where and from which definition a flash starts. Its tag is not known yet at this
        // call.
        s.spawnParticleSystem = [](const RwMatrix* m, std::uint32_t definition) -> void* {
            g_flashes.push_back(Flash{m->pos, definition, 0});
            return &g_flashToken;
        };
        // The tag goes to the newest flash, which relies on each system being told what to follow
        // before the next one is spawned.
        s.followAttachPoint = [](void* system, EntityHandle, ParticleFollowCallback, std::uint32_t tag) {
            if (system == &g_flashToken && !g_flashes.empty()) g_flashes.back().followedTag = tag;
        };
        SetEntityAnimServices(s);
        g_flashes.clear();

        // Must come before the kind asset is read below, since that read writes into the table and
        // the saved copy would otherwise carry the test's values.
        for (int k = 0; k < kMountedWeaponKinds; ++k) m_savedDefs[k] = *MountedWeaponDef::Get(k);
        // The kind asset names the model and the clips and fills kind 4.
        const bankwriter::ModelDesc model = bankwriter::TwinGunModel("Test+Twin+Gun");
        m_model = bankwriter::ModelId(model);
        GodAssetRequest(m_model, GodClump::kType, nullptr, nullptr, nullptr);
        const GodID kind = GodKey("Test+Twin+Kind");
        GodAssetRequest(kind, GodMountedWeaponDef::kType, nullptr, nullptr, nullptr);
        Read(bankwriter::MountedKindAsset("Test+Twin+Kind", MountedWeaponEntity::kTwinKind, model,
                                          {m_names.fire, m_names.altFire, m_names.rest}));
        // Checks that reading the asset alone filled the record: model, loaded flag and the hashes
        // of the three clip names.
        MountedWeaponDef& twin = *MountedWeaponDef::Get(MountedWeaponEntity::kTwinKind);
        ASSERT_EQ(twin.modelId, m_model);
        ASSERT_EQ(twin.loaded, 1);
        auto* asset = static_cast<GodMountedWeaponDef*>(twin.kindAsset);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->fireAnimation, Fnv1Hash32(m_names.fire));
        EXPECT_EQ(asset->altFireAnimation, Fnv1Hash32(m_names.altFire));
        EXPECT_EQ(asset->restAnimation, Fnv1Hash32(m_names.rest));
        // Kept aside because the loop below resets every field of the twin's record, the asset
        // pointer included, before setting it again.
        m_kindAsset = asset;
        for (int k : {1, 2, MountedWeaponEntity::kTwinKind}) {
            MountedWeaponDef& d = *MountedWeaponDef::Get(k);
            d = MountedWeaponDef{};
            d.modelId = m_model;
            d.kindAsset = m_kindAsset;
            d.projectileSpeed = 10.0f;
            // Counted in frames: with Frame stepping by 1, a held trigger gets a shot every five
            // frames, one less than the six frames of the fire clip.
            d.shotInterval = 5.0f;
            d.damage = 12;
            d.reloadAmmo = 10;
            d.pitchLimit = 30.0f;
            d.yawLimit = 90.0f;
            d.boundsSize = 20.0f;
            d.viewOffset = RwV3d{0.0f, 15.0f, -40.0f};
        }
        m_trigger = new (std::nothrow) MountedWeaponTrigger();
        m_trigger->m_usableBy = 7;
        m_trigger->m_npcAmmo = 30;
        m_trigger->m_startAmmo = 30;
    }
    // Weapons go first, while the player and gunners that may sit on them and the trigger they
    // were made from still exist. The table and services are restored before the base fixture
    // shuts down.
    void TearDown() override {
        for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e;) {
            // Read before the entity is destroyed, because its link cannot be used afterwards.
            GameEntity* next = e->m_next;
            GameEntity::DestroyNow(e);
            e = next;
        }
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        for (AIGunner* g : m_gunners) GameEntity::DestroyNow(g);
        m_gunners.clear();
        ProjectileManager::ReleaseAll();
        delete m_trigger;
        m_trigger = nullptr;
        for (int k = 0; k < kMountedWeaponKinds; ++k) *MountedWeaponDef::Get(k) = m_savedDefs[k];
        m_kindAsset = nullptr;
        SetEntityAnimServices(m_savedAnimServices);
        g_flashes.clear();
        AnimBanksShutdown();
        AnimSystemStop();
        ClockReset();
        PickupTest::TearDown();
        // Mirrors SetUp: the class was registered before the base fixture started, so it is
        // removed after the base fixture has ended.
        GodAssetUnregisterType(GodMountedWeaponDef::kType);
    }
    // All weapons of a test come from the one trigger, whose kind is overwritten on each call. The
    // kind should be one that SetUp filled, or one whose record the test prepares itself.
    MountedWeaponEntity* Make(int kind = MountedWeaponEntity::kTwinKind) {
        m_trigger->m_kind = kind;
        MountedWeaponEntity* w = MountedWeaponEntity::Create(m_trigger);
        // In view, as the frame's scan marks every entity: its bones are posed.
        if (w) w->SetState(eEntityScanned);
        return w;
    }
    // One frame of the weapon as the entity system runs it.
    static void Frame(MountedWeaponEntity* w) {
        // The three phases run in this order with a step of one frame. Tests that read bones or
        // the player's position do so after the whole sequence.
        w->PreUpdate(1.0f);
        w->Update(1.0f);
        w->PostUpdate(1.0f);
    }
    // Moves the time since the last shot one past the interval, for example to 6 with an interval
    // of 5, so that Fire need not wait for frames to pass.
    static void Ready(MountedWeaponEntity* w) { w->m_timeSinceShot = w->m_fireInterval + 1.0f; }
    // The muzzle index is the tag's fourth character taken as a digit: "FR03" asks for muzzle 3.
    static RwV3d Point(MountedWeaponEntity* w, const char* tag) {
        RwMatrix m;
        w->GetMuzzleMatrix(&m, tag[3] - '0');
        return m.pos;
    }
    // The key of the newest layer's clip and whether the layer also turns
    // the bones by hand.
    static std::uint32_t NewestClip(MountedWeaponEntity* w, bool* procedural = nullptr) {
        // Looks only at live slots of the newest layer. A slot flagged procedural has no clip and
        // just answers the second question; any other slot gives the key. With no animation
        // object, or no clip in the layer, the result is 0.
        AnimObject* a = w->m_anim;
        const int layer = a ? a->NewestLayer() : -1;
        std::uint32_t key = 0;
        if (procedural) *procedural = false;
        for (int i = 0; a && i < a->SlotCount(); ++i) {
            const AnimPlaySlot& s = a->Slot(i);
            if (s.layer != layer || s.handle == kNoPlayHandle) continue;
            if (s.flags & eAnimPlayProcedural) {
                // Counts only the weapon's own callback, so a layer turned by some other
                // procedural slot would report false.
                if (procedural) *procedural = s.procedural == MountedWeaponEntity::BoneCallback;
            } else {
                key = s.key;
            }
        }
        return key;
    }
    // Makes the player on first use and seats him on the weapon. Null means the player could not
    // be made, so callers assert on the result.
    PlayerEntity* Gunner(MountedWeaponEntity* w) {
        if (!player && !MakePlayer()) return nullptr;
        w->AttachEntity(player);
        return player;
    }

    // The gunner stays in m_gunners until TearDown destroys it, so tests must not destroy it
    // themselves.
    AIGunner* MakeGunner(const RwV3d& at, bool withAI) {
        AIGunner* g = AIGunner::Create(at, withAI);
        if (g) m_gunners.push_back(g);
        return g;
    }

    std::vector<AIGunner*> m_gunners;
    GodID m_model;
    GodMountedWeaponDef* m_kindAsset = nullptr;
    MountedWeaponTrigger* m_trigger = nullptr;
    MountedWeaponDef m_savedDefs[kMountedWeaponKinds];
    EntityAnimServices m_savedAnimServices;
    // Default names, equal to those the bank is written with in SetUp, so the hashes the tests
    // compare belong to clips that are really in the bank.
    const animwriter::TwinGunClipNames m_names;
};

TEST_F(TwinGunTest, TheBarrelsAndTheSeatTurnWithTheAimFromAKeyBufferOfTheThreeBones) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_anim, nullptr);
    EXPECT_EQ(w->m_boneYaw, 1);
    EXPECT_EQ(w->m_bonePitchA, 2);
    EXPECT_EQ(w->m_bonePitchB, 3);

    // Taken with the aim at zero and before any frame has run. It is the reference for every
    // turned position computed below.
    const RwV3d restPoint = Point(w, "FR01");
    Frame(w);
    EXPECT_NE(w->m_restPlay, 0) << "the rest pose plays from the first frame";
    EXPECT_EQ(NewestClip(w), Fnv1Hash32(m_names.rest));
    const PlayHandle rest = w->m_restPlay;
    Frame(w);
    EXPECT_EQ(w->m_restPlay, rest) << "started once";

    // Six bones: 6 x 16 + 24 bytes, the count twice and a 1, the aim bones' bits.
    ASSERT_NE(w->m_keyBuffer, nullptr);
    EXPECT_EQ(w->m_keyBufferSize, 120);
    EXPECT_EQ(w->m_keyBuffer[0], 6);
    EXPECT_EQ(w->m_keyBuffer[1], 6);
    EXPECT_EQ(w->m_keyBuffer[2], 1);
    // Bits 1, 2 and 3 are the indices of the three aim bones checked at the top of the test.
    EXPECT_EQ(KeyBufferMask(w->m_keyBuffer), 0b1110u);
    EXPECT_NEAR(Point(w, "FR01").x, restPoint.x, 1e-3f) << "no aim, no turn";
    EXPECT_NEAR(Point(w, "FR01").z, restPoint.z, 1e-3f);

    struct Case {
        float yaw, pitch;
    } cases[] = {{30.0f, 0.0f}, {-45.0f, 20.0f}, {0.0f, -15.0f}};
    // The barrel point relative to the turntable's pivot.
    const RwV3d pivot{0.0f, bankwriter::kTwinGunPivotY, 0.0f};
    const RwV3d local{restPoint.x - pivot.x, restPoint.y - pivot.y, restPoint.z - pivot.z};
    // Pitch and yaw have different centres. The barrel offset is taken off before the pitch and
    // added back before the yaw, and the turntable's height is added only at the end.
    const RwV3d barrels{0.0f, bankwriter::kTwinGunBarrelY, 0.0f};
    for (const Case& c : cases) {
        w->m_yaw = c.yaw;
        w->m_pitch = c.pitch;
        Frame(w);
        // Yaw about the turntable, pitch about the barrel bone above it.
        const RwV3d inBarrels{local.x - barrels.x, local.y - barrels.y, local.z - barrels.z};
        const RwV3d pitched = Rotated(inBarrels, 0.0f, c.pitch);
        const RwV3d expected =
            Rotated(RwV3d{pitched.x + barrels.x, pitched.y + barrels.y, pitched.z + barrels.z}, c.yaw, 0.0f);
        const RwV3d got = Point(w, "FR01");
        EXPECT_NEAR(got.x, expected.x + pivot.x, 0.05f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(got.y, expected.y + pivot.y, 0.05f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(got.z, expected.z + pivot.z, 0.05f) << c.yaw << " " << c.pitch;
        // The seat bone tilts with the barrels.
        RpHAnimHierarchy* h = w->m_anim->Hierarchy();
        const RwMatrix* seat = RwFrameGetLTM(h->pNodeInfo[w->m_bonePitchB].pFrame);
        // The bone's forward axis should be +z turned by the whole aim: yaw -45 with pitch 20
        // gives about (-0.664, -0.342, 0.664).
        const RwV3d seatAt = Rotated(RwV3d{0.0f, 0.0f, 1.0f}, c.yaw, c.pitch);
        EXPECT_NEAR(seat->at.x, seatAt.x, 1e-3f);
        EXPECT_NEAR(seat->at.y, seatAt.y, 1e-3f);
        EXPECT_NEAR(seat->at.z, seatAt.z, 1e-3f);
    }
}

TEST_F(TwinGunTest, AGunWithoutTheBonesTurnsNoneAndOtherKindsKeepNoBones) {
    // The plain box model has no hierarchy: kind 4 finds none of its bones.
    MountedWeaponDef::Get(MountedWeaponEntity::kTwinKind)->modelId = box;
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_boneYaw, -1);
    EXPECT_EQ(w->m_bonePitchA, -1);
    EXPECT_EQ(w->m_bonePitchB, -1);
    // A non-zero aim gives the weapon a reason to turn bones, so the missing key buffer below
    // shows that none were turned.
    w->m_yaw = 20.0f;
    Frame(w);
    EXPECT_EQ(w->m_keyBuffer, nullptr);

    // Kind 1 still has the six-bone model from SetUp, so its kind is what keeps it from using the
    // bones. Its index is 0 and not the -1 that a failed search left above.
    MountedWeaponEntity* single = Make(1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->m_boneYaw, 0);
    Frame(single);
    EXPECT_EQ(single->m_restPlay, 0) << "only the twin gun rests on its bones";
    EXPECT_EQ(single->m_keyBuffer, nullptr);
}

TEST_F(TwinGunTest, EachShotPlaysItsPairsFireAnimationWithFlashesThatFollowThePoints) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Frame(w);
    ASSERT_NE(Gunner(w), nullptr);
    // Turns the gun away from rest, so flashes placed at the unturned points would miss the
    // positions compared below.
    w->m_yaw = 25.0f;
    Frame(w);
    // The pairs alternate, beginning with FR01 and FR02 on the alternate clip. The third entry
    // checks that the order comes round again.
    struct Shot {
        const char* clip;
        const char* points[2];
    } shots[] = {{m_names.altFire, {"FR01", "FR02"}}, {m_names.fire, {"FR03", "FR04"}}, {m_names.altFire, {"FR01", "FR02"}}};
    for (const Shot& shot : shots) {
        g_flashes.clear();
        Ready(w);
        ASSERT_EQ(w->Fire(), 1);
        bool procedural = false;
        EXPECT_EQ(NewestClip(w, &procedural), Fnv1Hash32(shot.clip)) << shot.clip;
        EXPECT_TRUE(procedural) << "the bones keep the aim over the fire animation";
        EXPECT_EQ(w->m_fireAnimOn, 1);
        EXPECT_EQ(w->m_animAimed, 1);
        const int layer = w->m_anim->NewestLayer();
        // Checked straight after Fire and before any frame runs, so the layer's new flag has to be
        // cleared by the shot itself.
        EXPECT_EQ(w->m_anim->Layer(layer).flags & kAnimLayerNew, 0u);
        // Read before the frame, because the flashes are spawned during it. Fire alone leaves the
        // list empty until then.
        const RwV3d points[2] = {Point(w, shot.points[0]), Point(w, shot.points[1])};
        Frame(w);
        // The clip's flashes, at the pair's points as they stand turned.
        ASSERT_EQ(g_flashes.size(), 2u) << shot.clip;
        // Also fixes the order: the first flash belongs to the pair's first point and the second
        // to the other.
        for (int i = 0; i < 2; ++i) {
            const RwV3d at = points[i];
            EXPECT_EQ(g_flashes[i].definition, kFlashParticle);
            EXPECT_EQ(g_flashes[i].followedTag, Tag(shot.points[i]));
            EXPECT_NEAR(g_flashes[i].at.x, at.x, 1.0f) << shot.points[i];
            EXPECT_NEAR(g_flashes[i].at.z, at.z, 1.0f) << shot.points[i];
        }
    }
}

TEST_F(TwinGunTest, TheEndOfTheFireAnimationFiresAgainWhileFiringElseRestsAfterItsOwnLength) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Frame(w);
    ASSERT_NE(Gunner(w), nullptr);

    // Held fire: the shots come every five frames, so each clip's end finds
    // the gun still firing and plays the fire animation again.
    Ready(w);
    ASSERT_EQ(w->Fire(), 1);
    // Twenty frames are longer than three six-frame clips, so a moment in which the fire animation
    // dropped out between shots would be caught.
    for (int frame = 0; frame < 20; ++frame) {
        if (w->CanFire()) w->Fire();
        Frame(w);
        EXPECT_EQ(w->m_fireAnimOn, 1) << frame;
        bool procedural = false;
        const std::uint32_t clip = NewestClip(w, &procedural);
        EXPECT_TRUE(clip == Fnv1Hash32(m_names.fire) || clip == Fnv1Hash32(m_names.altFire)) << frame;
        EXPECT_TRUE(procedural) << frame;
    }

    // Let go: the clip ends after its own six frames (not three: the
    // animation steps once a frame) and the rest pose follows.
    for (int frame = 0; frame < 10; ++frame) Frame(w);
    // Nobody called Fire during the ten frames, so the time since the last shot has run well past
    // the interval and the next part starts from an idle gun.
    ASSERT_GT(w->m_timeSinceShot - w->m_fireInterval, 3.0f);
    Ready(w);
    ASSERT_EQ(w->Fire(), 1);
    // Makes the gun count as no longer firing while the clip has only just begun, so the clip's
    // own length decides when the rest pose returns.
    w->m_timeSinceShot = 100.0f;  // long past the next shot
    int frames = 0;
    // The cap of 20 ends the loop if the flag never clears, and the check after it then fails. The
    // range of 5 to 7 allows one frame either side of the clip's six.
    while (w->m_fireAnimOn && frames < 20) {
        Frame(w);
        ++frames;
    }
    EXPECT_EQ(w->m_fireAnimOn, 0);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    bool procedural = false;
    EXPECT_EQ(NewestClip(w, &procedural), Fnv1Hash32(m_names.rest));
    EXPECT_TRUE(procedural);
}

TEST_F(TwinGunTest, ThePlayerSitsOnTheSeatBoneAndTurnsWithIt) {
    MountedWeaponEntity* w = Make();
    ASSERT_NE(w, nullptr);
    Frame(w);
    ASSERT_NE(Gunner(w), nullptr);
    const RwV3d offset = MountedWeaponDef::Get(MountedWeaponEntity::kTwinKind)->viewOffset;
    for (float yaw : {0.0f, 40.0f, -70.0f}) {
        w->m_yaw = yaw;
        w->m_pitch = 10.0f;
        Frame(w);
        RpHAnimHierarchy* h = w->m_anim->Hierarchy();
        const RwMatrix* seat = RwFrameGetLTM(h->pNodeInfo[w->m_bonePitchB].pFrame);
        const RwMatrix* body = RwFrameGetMatrix(player->GetRootFrame());
        // The offset is measured along the seat bone's axes, not the world's. At (0, 15, -40) the
        // player is 15 along the bone's up and 40 back along its forward axis, so the pitch of 10
        // moves him as well as the yaw.
        const RwV3d expected{seat->pos.x + offset.x * seat->right.x + offset.y * seat->up.x + offset.z * seat->at.x,
                             seat->pos.y + offset.x * seat->right.y + offset.y * seat->up.y + offset.z * seat->at.y,
                             seat->pos.z + offset.x * seat->right.z + offset.y * seat->up.z + offset.z * seat->at.z};
        EXPECT_NEAR(body->pos.x, expected.x, 1e-2f) << yaw;
        EXPECT_NEAR(body->pos.y, expected.y, 1e-2f) << yaw;
        EXPECT_NEAR(body->pos.z, expected.z, 1e-2f) << yaw;
        EXPECT_NEAR(body->at.x, seat->at.x, 1e-3f) << "he looks along the barrels";
        EXPECT_NEAR(body->at.z, seat->at.z, 1e-3f);
    }
    EXPECT_EQ(EntityFromHandle(&player->m_mountedWeapon), w);
}

TEST_F(TwinGunTest, AnAIGunnersAimTurnsTheBarrelsOntoItsTargetWithinThePitchLimit) {
    // The bones follow the aim a frame behind it, so it settles within the
    // on-target angle (7 degrees) rather than on the dot.
    struct Case {
        // Rise is height per unit of horizontal distance, and upward aims have negative pitch: a
        // rise of 0.2 is atan(0.2), so -11.31 degrees. The last case would need -56.31 and has to
        // stop at the limit of -30.
        float yaw, rise, pitch;
    } cases[] = {{40.0f, 0.2f, -11.31f}, {-30.0f, -0.1f, 5.71f}, {10.0f, 1.5f, -30.0f}};
    for (const Case& c : cases) {
        MountedWeaponEntity* w = Make();
        ASSERT_NE(w, nullptr);
        AIGunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -60.0f}, true);
        const float r = c.yaw * kPi / 180.0f;
        const RwV3d aim{std::sin(r), c.rise, std::cos(r)};
        // The target lies 1000 units out, measured from the turntable's pivot height so that the
        // rise gives the pitch directly. For yaw 40 it stands at about x 643 and z 766, 200 above
        // the pivot.
        AIGunner* target =
            MakeGunner(RwV3d{1000.0f * aim.x, bankwriter::kTwinGunPivotY + 1000.0f * aim.y, 1000.0f * aim.z}, false);
        ASSERT_EQ(w->AttachNPC(g), 1);
        // Written straight into the AI data, so the test does not depend on how the AI picks a
        // target.
        StoreEntityHandle(&g->m_ai.m_target, target);
        // At no more than 5 degrees a step, 40 frames allow 200 degrees of turn, far more than the
        // largest case needs.
        for (int frame = 0; frame < 40; ++frame) Frame(w);
        EXPECT_NEAR(w->m_yaw, c.yaw, 6.0f) << c.yaw;
        EXPECT_NEAR(w->m_pitch, c.pitch, 6.0f) << c.yaw;
        EXPECT_LE(w->m_pitch, 30.0f);
        EXPECT_GE(w->m_pitch, -30.0f) << "the pitch keeps its limit";
        // The barrel points fire along the aim the bones carry (posed from
        // the last frame's, one step of at most 5 degrees behind).
        RwMatrix muzzle;
        w->GetMuzzleMatrix(&muzzle, 1);
        const RwV3d along = Rotated(RwV3d{0.0f, 0.0f, 1.0f}, w->m_yaw, w->m_pitch);
        const float cosine = muzzle.at.x * along.x + muzzle.at.y * along.y + muzzle.at.z * along.z;
        // Both vectors have unit length, so their dot product is the cosine of the angle between
        // them. The 5.5 degrees cover one step of 5 and a little rounding.
        EXPECT_GT(cosine, std::cos(5.5f * kPi / 180.0f)) << c.yaw;
        // Frees the gunner before the gun goes, so the next case starts with a new weapon at its
        // rest aim.
        w->DetachNPC(g);
        GameEntity::DestroyNow(w);
    }
}

TEST_F(TwinGunTest, TheGunnersBodyLeavesTheTwinBarrelsToTheAimButTurnsAPlainGunsPart) {
    // A soldier on a gun turns its "weapon" part along his body every
    // frame. The twin gun's part hangs on the barrel bone its AI aim turns:
    // the body must not undo that aim's pitch. A plain gun follows the body.
    const RwV3d up{0.0f, 1.0f, 0.0f};
    RwMatrix body;
    // The replace mode writes the whole matrix, position included, so the position is set
    // afterwards. Its forward axis has x = sin 30 = 0.5 and no height, the values the plain gun is
    // checked against.
    RwMatrixRotate(&body, &up, 30.0f, rwCOMBINEREPLACE);
    body.pos = RwV3d{0.0f, 0.0f, -60.0f};
    for (const int kind : {MountedWeaponEntity::kTwinKind, 1}) {
        MountedWeaponEntity* w = Make(kind);
        ASSERT_NE(w, nullptr);
        AIGunner* g = MakeGunner(RwV3d{0.0f, 0.0f, -60.0f}, true);
        // Straight ahead and 200 up over 1000, about 11.3 degrees. Barrels on target have a
        // forward y near 0.196 and x near 0, well apart from the body's 0 and 0.5.
        AIGunner* target = MakeGunner(RwV3d{0.0f, bankwriter::kTwinGunPivotY + 200.0f, 1000.0f}, false);
        ASSERT_EQ(w->AttachNPC(g), 1);
        StoreEntityHandle(&g->m_ai.m_target, target);
        for (int frame = 0; frame < 40; ++frame) {
            Frame(w);
            // Called after the frame's own aim, so if the body did override the barrels, the
            // matrix read after the loop would show it.
            w->AimPartAlong(body);
        }
        RwMatrix muzzle;
        w->GetMuzzleMatrix(&muzzle, -1);
        if (kind == MountedWeaponEntity::kTwinKind) {
            EXPECT_GT(muzzle.at.y, 0.1f) << "the barrels keep the aim's pitch";
            EXPECT_NEAR(muzzle.at.x, 0.0f, 0.1f) << "and its yaw";
        } else {
            EXPECT_NEAR(muzzle.at.x, 0.5f, 0.01f) << "the part turns with the body";
            EXPECT_NEAR(muzzle.at.y, 0.0f, 0.01f);
        }
        w->DetachNPC(g);
        GameEntity::DestroyNow(w);
    }
}

TEST_F(TwinGunTest, ABulletInFlightKeepsItsOwnGunsDamageWhateverLaterShotsCarry) {
    // The two kinds carry different damage, so a bullet reading the other gun's record shows up at
    // once.
    MountedWeaponDef::Get(1)->damage = 12;
    MountedWeaponDef::Get(2)->damage = 50;
    m_trigger->m_npcDamage = -1;
    MountedWeaponEntity* a = Make(1);
    MountedWeaponEntity* b = Make(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(MakePlayer(), nullptr);
    a->AttachEntity(player);
    Ready(a);
    ASSERT_EQ(a->Fire(), 1);
    Projectile* first = nullptr;
    // Empty slots give null and are passed over. Only one shot has been fired, so the first live
    // bullet is the one to follow.
    for (std::uint32_t i = 0; i < 768 && !first; ++i) first = ProjectileManager::LiveAt(0, i);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->params, nullptr);
    a->DetachEntity(player);

    // A second gun of another kind fires a heavier bullet.
    b->AttachEntity(player);
    Ready(b);
    ASSERT_EQ(b->Fire(), 1);
    Projectile* heavy = nullptr;
    // Any live bullet other than the first must come from the second gun.
    for (std::uint32_t i = 0; i < 768; ++i)
        if (Projectile* q = ProjectileManager::LiveAt(0, i); q && q != first) heavy = q;
    ASSERT_NE(heavy, nullptr);
    EXPECT_FLOAT_EQ(heavy->params->damage, 50.0f);
    // Reads through the pointer the first bullet has held since its launch, after the heavier
    // shot, so a record reused for that shot would now say 50.
    EXPECT_FLOAT_EQ(first->params->damage, 12.0f) << "the first bullet keeps its gun's damage";
    b->DetachEntity(player);

    // One gun's shots still read one damage: the same record each shot.
    a->AttachEntity(player);
    Ready(a);
    // The count must grow by exactly one, which also shows that the earlier bullets are still live
    // when the records are compared.
    const int before = ProjectileManager::LiveCount(0);
    ASSERT_EQ(a->Fire(), 1);
    ASSERT_EQ(ProjectileManager::LiveCount(0), before + 1);
    int sharing = 0;
    for (std::uint32_t i = 0; i < 768; ++i)
        if (Projectile* q = ProjectileManager::LiveAt(0, i); q && q->params == first->params) ++sharing;
    // The first bullet and this new one share a record; the heavy bullet is live too but must not
    // be counted.
    EXPECT_EQ(sharing, 2);
    a->DetachEntity(player);
}

}  // namespace
