// The view model's animations: the weapon's clips play on the player's
// animation object, their events reach the weapon as the update advances
// them, a clip the banks lack is skipped (a reload's step is then done at
// once), a stance change blends over one length of its clip, and the
// weapon taken up again after a throw fires once its draw is over.

#include "actors/player_fixture.h"

#include "actors/player/weapons/player_thrown_weapon.h"

#include "actors/defs/player_weapon_defs.h"
#include "animwriter/anim_bank_writer.h"
#include "core/name_hash.h"
#include "framework/game_clock.h"
#include "god/god_memory_stream.h"
#include "levelobjects/sound/level_sound.h"
#include "render/fade.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/entity/world_entity_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kRiflePlayerViewAnim = 8;
constexpr float kFireSecondsPlayerViewAnim = 0.25f;
constexpr float kCrouchSeconds = 0.5f;
const GodID kFireSound{0xC1, 1};

std::uint32_t Key(const char* name) { return Fnv1Hash32(name); }

// An idle, a quarter-second shot that sounds and then reports its end, half
// a second of crouching and a quarter-second draw.
animwriter::Bank ViewBank() {
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("RIFLE_IDLE", 1.0f), 0});
    animwriter::Clip fire = animwriter::TurningClip("RIFLE_FIRE", kFireSecondsPlayerViewAnim);
    animwriter::Event sound;
    sound.id = 1100;
    sound.tick = 6;
    sound.data[0] = kFireSound.first;
    sound.data[1] = kFireSound.second;
    fire.events.push_back(sound);
    animwriter::Event done;
    done.id = 1;
    done.tick = 29;
    fire.events.push_back(done);
    bank.entries.push_back(animwriter::Entry{fire, 0});
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("RIFLE_CROUCH", kCrouchSeconds), 0});
    animwriter::Clip draw = animwriter::TurningClip("RIFLE_DRAW", kFireSecondsPlayerViewAnim);
    draw.events.push_back(done);
    bank.entries.push_back(animwriter::Entry{draw, 0});
    for (const char* reload : {"RIFLE_RELOAD", "RIFLE_RELOAD_START", "RIFLE_RELOAD_INSERT", "RIFLE_RELOAD_END"})
        bank.entries.push_back(animwriter::Entry{animwriter::TurningClip(reload, 0.5f), 0});
    return bank;
}

class PlayerViewAnimTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ClockReset();
        AnimSystemStart();
        AnimBanksInit();
        ASSERT_TRUE(AnimBanksSetup(1, 16384, nullptr));
        const std::vector<std::uint8_t> bytes = animwriter::WriteBank(ViewBank());
        GodMemoryStream in(bytes.data(), bytes.size());
        ASSERT_TRUE(AnimBankParseIntoSlot(&in, AnimBankRequest{0, GodID{1, 1}, "view"}));
        AnimBankSlotAt(0)->flags = kAnimBankSlotActive;
        RecordingSound().log.clear();
        PlayerWeaponDef* d = GetPlayerWeaponDef(kRiflePlayerViewAnim);
        d->clipSize = 8;
        d->fireInterval = 6.0f;
        d->usesAmmo = 1;
        d->muzzleSpeed = 100.0f;
        d->damage = 10;
        d->idleAnim = Key("RIFLE_IDLE");
        d->fireAnim = Key("RIFLE_FIRE");
        d->toCrouchAnim = Key("RIFLE_CROUCH");
        trigger->m_startWeapon = kRiflePlayerViewAnim;
        trigger->m_carried[0] = kRiflePlayerViewAnim;
        ASSERT_NE(MakePlayer(), nullptr);
        rifle = player->Weapon(kRiflePlayerViewAnim);
        ASSERT_NE(rifle, nullptr);
    }
    void TearDown() override {
        // The player gives its animation object back before the pools go.
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        AnimBanksShutdown();
        AnimSystemStop();
        RecordingSound().log.clear();
        ClockReset();
        PlayerTest::TearDown();
    }
    int Sounds(const GodID& alias) const {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "play %x,%x", alias.first, alias.second);
        int n = 0;
        for (const std::string& line : RecordingSound().log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::uint32_t Playing() const { return player->m_anim ? player->m_anim->GetNewestLayerKey() : 0; }

    PlayerWeapon* rifle = nullptr;
};

TEST_F(PlayerViewAnimTest, TheShotsClipPlaysAndItsEventsReachTheWeaponAsTheUpdateRunsIt) {
    ASSERT_NE(player->m_anim, nullptr) << "the player has its animation object";
    EXPECT_EQ(player->m_anim->Owner(), player);
    EXPECT_EQ(Playing(), Key("RIFLE_IDLE")) << "equipping plays the idle";

    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(Playing(), Key("RIFLE_FIRE"));
    EXPECT_EQ(rifle->fireAnimActive, 1);
    EXPECT_EQ(rifle->atRest, 0);
    rifle->timeSinceShot = 100.0f;
    EXPECT_EQ(rifle->CanFire(), 0) << "not while the shot's clip runs";

    // Without the animate bit the update leaves the clip where it is.
    player->SetFlag2(eFlag2Animate, false);
    const std::uint32_t clock = player->m_anim->Clock();
    player->Update(1.0f);
    EXPECT_EQ(player->m_anim->Clock(), clock);
    player->SetFlag2(eFlag2Animate, true);

    // A quarter of a second: the sound event, then the end.
    for (int frame = 0; frame < 8; ++frame) player->Update(1.0f);
    EXPECT_EQ(Sounds(kFireSound), 1) << "the clip's sound a twentieth of a second in";
    EXPECT_EQ(rifle->fireAnimActive, 1);
    for (int frame = 0; frame < 10; ++frame) player->Update(1.0f);
    EXPECT_EQ(Sounds(kFireSound), 1);
    EXPECT_EQ(rifle->fireAnimActive, 0) << "the end event came";
    EXPECT_EQ(rifle->atRest, 1);
    EXPECT_EQ(Playing(), Key("RIFLE_IDLE")) << "back to the idle";
    EXPECT_EQ(rifle->CanFire(), 1);
}

TEST_F(PlayerViewAnimTest, AClipTheBanksLackIsSkippedAndTheWeaponStaysUsable) {
    struct Case {
        const char* what;
        std::uint32_t fireAnim;
        bool withAnimObject;
        int fireAnimActive;
    };
    const Case cases[] = {
        {"a clip of the banks", Key("RIFLE_FIRE"), true, 1},
        {"a name the banks lack", Key("RIFLE_NOSUCH"), true, 0},
        {"no animation at all", 0, true, 0},
        {"no animation object", Key("RIFLE_FIRE"), false, 0},
    };
    AnimObject* anim = player->m_anim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetPlayerWeaponDef(kRiflePlayerViewAnim)->fireAnim = c.fireAnim;
        player->m_anim = c.withAnimObject ? anim : nullptr;
        rifle->fireAnimActive = 0;
        rifle->atRest = 1;
        rifle->timeSinceShot = 100.0f;
        ASSERT_EQ(rifle->Fire(), 1);
        EXPECT_EQ(rifle->fireAnimActive, c.fireAnimActive);
        EXPECT_EQ(rifle->atRest, c.fireAnimActive ? 0 : 1);
        rifle->timeSinceShot = 100.0f;
        EXPECT_EQ(rifle->CanFire(), c.fireAnimActive ? 0 : 1);
    }
    player->m_anim = anim;
}

TEST_F(PlayerViewAnimTest, AStanceChangeBlendsOverOneLengthOfItsClip) {
    struct Case {
        const char* what;
        std::uint32_t clip;
        float rate;
        int framesToBlend;  // of UpdateStanceBlend at one frame each
    };
    // The blend moves rate x frame time / 2 a frame: 30 frames for half a
    // second.
    const Case cases[] = {
        {"half a second", Key("RIFLE_CROUCH"), 1.0f / (kCrouchSeconds * 30.0f), 30},
        {"missing: at once", Key("RIFLE_NOSUCH"), 0.0f, 1},
        {"none: at once", 0, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetPlayerWeaponDef(kRiflePlayerViewAnim)->toCrouchAnim = c.clip;
        rifle->stanceAnimPending = 0;
        player->m_stanceBlendRate = 0.5f;
        player->SetStance(1);
        EXPECT_FLOAT_EQ(player->m_stanceBlendRate, c.rate);
        EXPECT_EQ(rifle->stanceAnimPending, c.rate > 0.0f ? 1 : 0);
        if (c.rate > 0.0f) {
            EXPECT_EQ(Playing(), c.clip);
        }
        player->m_stanceChanging = 1;
        player->m_stanceBlend = 0.0f;
        int frames = 0;
        while (player->m_stanceChanging && frames < 100) {
            player->UpdateStanceBlend(1.0f);
            ++frames;
        }
        EXPECT_NEAR(frames, c.framesToBlend, 1);
        player->SetStance(0);
    }
}

TEST_F(PlayerViewAnimTest, AReloadWaitsForItsClipsAndDoesAtOnceTheStepsWhoseClipIsMissing) {
    PlayerWeaponDef* d = GetPlayerWeaponDef(kRiflePlayerViewAnim);
    d->reloadStartAnim = Key("RIFLE_RELOAD_START");
    d->reloadInsertAnim = Key("RIFLE_RELOAD_INSERT");
    d->reloadEndAnim = Key("RIFLE_RELOAD_END");
    auto end = [&] { rifle->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0); };
    // The clips here are never run to their end: a fresh animation object
    // gives each part play slots of its own.
    auto freshSlots = [&] { ASSERT_TRUE(TakePrimaryAnimObject(player, PlayerEntity::kViewAnimKind, false)); };

    // A whole reload: the rounds go in when its clip ends, or at once
    // without one.
    struct Whole {
        const char* what;
        std::uint32_t clip;
        int reloadingAfterStart;
    };
    const Whole wholes[] = {{"its clip", Key("RIFLE_RELOAD"), 1}, {"a clip the banks lack", Key("RIFLE_NOSUCH"), 0}};
    for (const Whole& c : wholes) {
        SCOPED_TRACE(c.what);
        d->reloadAnim = c.clip;
        rifle->rounds = 1;
        rifle->reserve = 20;
        ASSERT_EQ(rifle->StartReload(), 1);
        EXPECT_EQ(rifle->reloading, c.reloadingAfterStart);
        if (rifle->reloading) {
            EXPECT_EQ(Playing(), c.clip);
            EXPECT_EQ(rifle->rounds, 1);
            end();
        }
        EXPECT_EQ(rifle->reloading, 0);
        EXPECT_EQ(rifle->ready, 1);
        EXPECT_EQ(rifle->rounds, 8);
        EXPECT_EQ(rifle->reserve, 13);
    }

    // A round at a time, each step at its clip's end.
    freshSlots();
    d->reloadsSingly = 1;
    rifle->rounds = 2;
    rifle->reserve = 1;
    ASSERT_EQ(rifle->StartReload(), 1);
    EXPECT_EQ(Playing(), Key("RIFLE_RELOAD_START"));
    EXPECT_EQ(rifle->reloadStep, 1);
    end();
    EXPECT_EQ(Playing(), Key("RIFLE_RELOAD_INSERT"));
    EXPECT_EQ(rifle->reloadStep, 2);
    end();
    EXPECT_EQ(rifle->rounds, 3);
    EXPECT_EQ(rifle->reserve, 0);
    EXPECT_EQ(Playing(), Key("RIFLE_RELOAD_END")) << "no reserve left: the end clip";
    EXPECT_EQ(rifle->reloadStep, 3);
    end();
    EXPECT_EQ(rifle->reloadStep, 0);
    EXPECT_EQ(rifle->reloading, 0);
    EXPECT_EQ(rifle->ready, 1);
    EXPECT_EQ(rifle->StartReload(), 0) << "nothing in reserve";

    // The reserve emptied while the insert ran: no round, the end follows.
    rifle->reserve = 2;
    ASSERT_EQ(rifle->StartReload(), 1);
    end();
    rifle->reserve = 0;
    end();
    EXPECT_EQ(rifle->rounds, 3);
    EXPECT_EQ(rifle->reloadStep, 3);
    end();

    // Without the insert clip the rounds go in at once, up to a full clip.
    freshSlots();
    d->reloadInsertAnim = Key("RIFLE_NOSUCH");
    rifle->rounds = 2;
    rifle->reserve = 20;
    ASSERT_EQ(rifle->StartReload(), 1);
    end();
    EXPECT_EQ(rifle->rounds, 8);
    EXPECT_EQ(rifle->reserve, 14);
    EXPECT_EQ(Playing(), Key("RIFLE_RELOAD_END"));
    EXPECT_EQ(rifle->reloading, 1) << "the end clip still runs";
    end();
    EXPECT_EQ(rifle->reloading, 0);

    // With none of its clips the reload is done as it starts.
    d->reloadStartAnim = d->reloadEndAnim = Key("RIFLE_NOSUCH");
    rifle->rounds = 0;
    rifle->reserve = 3;
    ASSERT_EQ(rifle->StartReload(), 1);
    EXPECT_EQ(rifle->reloading, 0);
    EXPECT_EQ(rifle->ready, 1);
    EXPECT_EQ(rifle->rounds, 3);
    EXPECT_EQ(rifle->reserve, 0);
}

TEST_F(PlayerViewAnimTest, TheWeaponTakenUpAgainAfterAThrowFiresOnceItsDrawIsOver) {
    auto* grenade = static_cast<PlayerThrownWeapon*>(player->Weapon(19));
    ASSERT_NE(grenade, nullptr);
    struct Case {
        const char* what;
        std::uint32_t draw;
        bool draws;
    };
    const Case cases[] = {
        {"its draw clip", Key("RIFLE_DRAW"), true},
        {"a draw the banks lack", Key("RIFLE_NOSUCH"), false},
        {"no draw", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetPlayerWeaponDef(kRiflePlayerViewAnim)->drawAnim = c.draw;
        rifle->Unequip();
        player->m_previousWeapon = kRiflePlayerViewAnim;
        player->m_currentWeapon = 19;
        grenade->Equip(0, 0);
        // The throw's clip ends after its release.
        grenade->throwDone = 1;
        grenade->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0);
        ASSERT_EQ(player->m_currentWeapon, kRiflePlayerViewAnim);
        EXPECT_EQ(rifle->equipped, 1);
        rifle->timeSinceShot = 100.0f;
        EXPECT_EQ(rifle->CanFire(), c.draws ? 0 : 1);
        if (c.draws) {
            EXPECT_EQ(Playing(), c.draw);
            EXPECT_EQ(rifle->switchState, PlayerWeapon::eSwitchDrawing);
            for (int frame = 0; frame < 20 && rifle->switchState; ++frame) player->Update(1.0f);
            EXPECT_EQ(rifle->switchState, PlayerWeapon::eSwitchNone) << "the draw's end came";
        }
        rifle->timeSinceShot = 100.0f;
        EXPECT_EQ(rifle->CanFire(), 1);
        EXPECT_EQ(rifle->ready, 1);
    }
}

// The staged death: the death clip, the fall, then the fade and the lying
// clip, each step at the end of the clip before; a fall the banks lack
// goes on at once, so the death still fades out and ends.
class PlayerDeathTest : public PlayerViewAnimTest {
protected:
    void SetUp() override {
        PlayerViewAnimTest::SetUp();
        kept = GetPlayerDeathAnims();
        respawns = 0;
        GetPlayerWeaponServices().respawnLocalPlayer = [] { ++respawns; };
        ResetFades();
    }
    void TearDown() override {
        GetPlayerDeathAnims() = kept;
        GetPlayerWeaponServices() = PlayerWeaponServices{};
        SetFadeCallback(nullptr, 1);
        ResetFades();
        PlayerViewAnimTest::TearDown();
    }
    void Die(bool fall) {
        PlayerDeathAnims& anims = GetPlayerDeathAnims();
        anims = PlayerDeathAnims{};
        anims.ids[0] = Key("RIFLE_DRAW");
        for (int i = 1; i <= 4; ++i) anims.ids[i] = fall ? Key("RIFLE_DRAW") : 0;
        for (int i = 6; i <= 9; ++i) anims.ids[i] = Key("RIFLE_IDLE");
        player->m_health = 0.0f;
        player->Update(1.0f);
        ASSERT_EQ(player->m_state, PlayerEntity::eDead);
        EXPECT_EQ(rifle->deathStep, 1);
        for (int frame = 0; frame < 60 && rifle->deathStep == 1; ++frame) player->Update(1.0f);
        if (fall) {
            EXPECT_EQ(rifle->deathStep, 2) << "the fall plays";
            EXPECT_EQ(GetFadeState().active, 0);
            for (int frame = 0; frame < 60 && rifle->deathStep == 2; ++frame) player->Update(1.0f);
        }
        EXPECT_EQ(rifle->deathStep, 3);
        EXPECT_EQ(Playing(), Key("RIFLE_IDLE")) << "lying";
        EXPECT_EQ(GetFadeState().active, 1);
        EXPECT_EQ(GetFadeState().kind, 1);
        ASSERT_NE(GetFadeState().fadeOutDone, nullptr);
        GetFadeState().fadeOutDone();
        EXPECT_EQ(respawns, 1);
    }
    static inline int respawns = 0;
    PlayerDeathAnims kept{};
};

TEST_F(PlayerDeathTest, TheDeathStepsByItsClipsToTheFade) { Die(true); }

TEST_F(PlayerDeathTest, AMissingFallGoesOnToTheFadeSoTheDeathStillEnds) { Die(false); }

// The fall's step shows the program's help message, once; a death clip the
// banks lack goes straight on to the fade (no clip end would come), past
// the fall and its message.
TEST_F(PlayerDeathTest, TheFallShowsTheHelpMessageOnceAndAMissingDeathClipGoesStraightToTheFade) {
    static int messages = 0;
    messages = 0;
    GetPlayerWeaponServices().deathHelpMessage = [] { ++messages; };
    Die(true);
    EXPECT_EQ(messages, 1);

    PlayerDeathAnims& anims = GetPlayerDeathAnims();
    anims = PlayerDeathAnims{};
    for (int i = 1; i <= 4; ++i) anims.ids[i] = Key("RIFLE_DRAW");
    for (int i = 6; i <= 9; ++i) anims.ids[i] = Key("RIFLE_IDLE");
    ASSERT_EQ(rifle->def->deathAnim, 0u) << "the fixture's rifle names no death clip of its own";
    rifle->deathStep = 0;
    ResetFades();
    respawns = 0;
    messages = 0;
    rifle->HandleDeath();
    EXPECT_EQ(rifle->deathStep, 3);
    EXPECT_EQ(Playing(), Key("RIFLE_IDLE")) << "lying";
    EXPECT_EQ(GetFadeState().active, 1);
    ASSERT_NE(GetFadeState().fadeOutDone, nullptr);
    GetFadeState().fadeOutDone();
    EXPECT_EQ(respawns, 1);
    EXPECT_EQ(messages, 0);
}

}  // namespace
