// The pulse zones as the game wires them, in the running demo level: the
// level's two zones are made as the game starts and held off by their
// script; the script's natives switch them and set their values; the
// damage zone takes health from the player through his own hit; the
// barrage warns, strikes out past the level and shocks the player within
// its reach; a lethal-ground pulse marks the player and leaving the zone
// takes the mark away.

#include "running_demo.h"
#include "native_call.h"

#include "actors/player_entity.h"
#include "disctool/demo_pulse_zones.h"
#include "framework/game_clock.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/pulse_zone.h"
#include "levelobjects/pulse_zone_trigger.h"
#include "levelobjects/pulse_zones.h"
#include "render/particles.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "world/entity/level_globals.h"
#include "world/proximity/proximity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

class RunningPulseZoneTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        for (int frame = 0; frame < 300 && Player()->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
        Frames(10);
        for (int slot = 0; slot <= ProximityLastSlot(); ++slot) {
            PulseZoneTrigger* t = PulseZoneTrigger::FromSlot(slot);
            if (!t) continue;
            (t->mode == 1 ? m_barrage : m_damage) = t;
        }
        ASSERT_NE(m_barrage, nullptr);
        ASSERT_NE(m_damage, nullptr);
    }
    void TearDown() override {
        RunningDemo::TearDown();
        // The barrage's shock scales the clock.
        ClockReset();
    }
    static void Place(PlayerEntity* p, float x, float z) {
        RwV3d at{x, p->m_eyeHeight, z};
        p->SetPosition(&at);
    }
    int Lines(const std::string& part) const {
        const std::string text = m_session->Log().Text();
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    PulseZoneTrigger* m_barrage = nullptr;
    PulseZoneTrigger* m_damage = nullptr;
};

TEST_F(RunningPulseZoneTest, TheLevelsZonesWaitSwitchedOffAndTheNativesSwitchThem) {
    PulseZone* damage = m_damage->Zone();
    PulseZone* barrage = m_barrage->Zone();
    ASSERT_NE(damage, nullptr) << "made as the game started";
    ASSERT_NE(barrage, nullptr);
    EXPECT_EQ(damage->active, 0) << "their script holds them off";
    EXPECT_EQ(barrage->active, 0);
    EXPECT_EQ(damage->Effect(), nullptr);
    EXPECT_NE(m_damage->effectDefinition, 0u) << "the effect's value arrived";

    CallNativeResult("PZ_Manipulate", 0, {static_cast<ScriptCell>(m_damage->ProximitySlot()), 0});
    EXPECT_EQ(damage->active, 1);
    ASSERT_NE(damage->Effect(), nullptr) << "a fresh effect";
    CallNativeResult("PZ_SetUserData", 0, {static_cast<ScriptCell>(m_damage->ProximitySlot()), 9, 4});
    EXPECT_EQ(damage->userData1, 9);
    EXPECT_EQ(damage->userData2, 4);
    CallNativeResult("PZ_Manipulate", 0, {static_cast<ScriptCell>(m_damage->ProximitySlot()), 1});
    EXPECT_EQ(damage->active, 0);
    EXPECT_EQ(damage->Effect(), nullptr) << "stopped";
    // Slots that name no zone trigger do nothing.
    CallNativeResult("PZ_Manipulate", 0, {2000, 0});
    CallNativeResult("PZ_Manipulate", 0, {static_cast<ScriptCell>(-1), 0});
    CallNativeResult("PZ_SetUserData", 0, {2000, 1, 1});
    EXPECT_EQ(damage->active, 0);
    EXPECT_EQ(barrage->active, 0);
}

TEST_F(RunningPulseZoneTest, TheDamageZoneTakesHealthFromThePlayerInsideItEachPulse) {
    PlayerEntity* p = Player();
    Place(p, kDemoDamageZoneAt[0], kDemoDamageZoneAt[2]);
    Frames(2);
    ASSERT_EQ(m_damage->Zone()->MemberCount(), 1) << "the player joined";
    const float before = p->m_health;
    CallNativeResult("PZ_Manipulate", 0, {static_cast<ScriptCell>(m_damage->ProximitySlot()), 0});
    Frames(4 * 60);
    EXPECT_NEAR(before - p->m_health, 0.05f * 3, 1e-4f) << "three pulses of 5 on 100 hit points, then the zone ends";
    EXPECT_EQ(m_damage->Zone(), nullptr);
    EXPECT_GE(Lines("damage 5 to 1"), 3);
}

TEST_F(RunningPulseZoneTest, TheBarrageWarnsStrikesOutPastTheLevelAndShocksThePlayerInReach) {
    PlayerEntity* p = Player();
    Place(p, 300.0f, 200.0f);
    Frames(2);
    ASSERT_EQ(m_barrage->Zone()->MemberCount(), 1);
    const float before = p->m_health;
    // Shock strength 3 for a player within 5000 of the impact.
    const ScriptCell slot = static_cast<ScriptCell>(m_barrage->ProximitySlot());
    CallNativeResult("PZ_SetUserData", 0, {slot, 3, 5000});
    CallNativeResult("PZ_Manipulate", 0, {slot, 0});
    int frames = 0;
    for (; frames < 400 && Lines("barrage strike") == 0; ++frames) Frame();
    ASSERT_EQ(Lines("barrage warning, incoming near"), 1) << m_session->Log().Text();
    ASSERT_EQ(Lines("barrage strike"), 1) << m_session->Log().Text();
    EXPECT_EQ(GameClockMode, eClockScaled) << "the shock slows the clock";
    EXPECT_LT(ClockTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(p->m_health, before) << "the blast falls out of the player's reach";
}

TEST_F(RunningPulseZoneTest, AStrikesBlastOf200ReachesAThousandUnitsFromItsImpact) {
    PlayerEntity* p = Player();
    Place(p, 600.0f, 200.0f);
    Frames(2);
    ASSERT_GT(p->m_health, 0.99f);
    // The damage zone's trigger, moved out past the level's near end, with
    // the player taken in: its shell falls 500 above him and 700 away.
    PulseZone* zone = m_damage->Zone();
    ASSERT_NE(zone, nullptr);
    zone->AddEntity(p);
    m_damage->SetPosition(-100.0f, 0.0f, 200.0f);
    ClearEffectRequestLog();
    const float before = p->m_health;
    PulseZone::ArtilleryStrike(zone, 0, 0);
    m_damage->RestorePosition();
    ASSERT_EQ(EffectRequestLines().size(), 1u);
    RwV3d impact{};
    ASSERT_EQ(std::sscanf(EffectRequestLines()[0].c_str(), "impact 2:0 at %f,%f,%f", &impact.x, &impact.y, &impact.z), 3)
        << EffectRequestLines()[0];
    const RwV3d at = *p->GetPosition();
    EXPECT_NEAR(impact.y, at.y + 500.0f, 0.01f) << "no ground out there";
    const float d = std::sqrt((at.x - impact.x) * (at.x - impact.x) + (at.y - impact.y) * (at.y - impact.y) +
                              (at.z - impact.z) * (at.z - impact.z));
    ASSERT_LT(d, 1000.0f);
    EXPECT_NEAR(before - p->m_health, (1.0f - d / 1000.0f) * 200.0f / static_cast<float>(p->m_maxHitPoints), 2e-3f);
}

TEST_F(RunningPulseZoneTest, ALethalGroundPulseMarksThePlayerAndLeavingTakesTheMarkAway) {
    PlayerEntity* p = Player();
    Place(p, kDemoDamageZoneAt[0], kDemoDamageZoneAt[2]);
    Frames(2);
    PulseZone* zone = m_damage->Zone();
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->MemberCount(), 1);
    zone->SetMode(2, 0, 0);
    zone->SetLeaveHandler(2);
    EXPECT_EQ(p->m_groundIsLethal, 0);
    // The pulse and the leave within one frame: a marked player on the
    // ground dies at his next move (the player's own tests show it).
    zone->pulseHandler(zone, zone->userData1, zone->userData2);
    EXPECT_EQ(p->m_groundIsLethal, 1);
    m_damage->OnClassLeave(p);
    EXPECT_EQ(p->m_groundIsLethal, 0);
    EXPECT_EQ(zone->MemberCount(), 0);
}

}  // namespace
