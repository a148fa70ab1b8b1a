// The demo level's soldiers as the running game makes them: its spawn pool
// keeps a rifleman and an officer standing with their models and weapons
// (the rifleman's skinned head gives its head bone offsets), the rifleman
// falls, drops its rifle and is replaced; and a soldier told to fire at a
// target shoots it.

#include "running_demo.h"

#include "actors/soldiers/soldier_entity.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class DemoSoldiersTest : public RunningDemo {
protected:
    static std::vector<SoldierEntity*> Soldiers() {
        std::vector<SoldierEntity*> out;
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity()) out.push_back(s);
        return out;
    }
    // The live soldier of a side, once the pool has made it.
    static SoldierEntity* OfSide(int side) {
        for (SoldierEntity* s : Soldiers())
            if (s->Side() == side && !s->HasState(eEntityDead)) return s;
        return nullptr;
    }
    // Plays frames until both sides stand; the frames played, or -1.
    static int UntilBothStand(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (OfSide(1) && OfSide(2)) return frame;
        }
        return -1;
    }
};

TEST_F(DemoSoldiersTest, ThePoolKeepsTheirSlotFilledAndReplacesTheFallenRifleman) {
    ASSERT_GT(UntilBothStand(300), 0) << m_session->Log().Text();
    EXPECT_EQ(Count(": prints 10\n"), 2) << "both triggers enrolled";
    EXPECT_EQ(Count(": prints 30\n"), 1) << "the pool trigger switched the pools on";
    for (SoldierEntity* s : {OfSide(1), OfSide(2)}) {
        SCOPED_TRACE(s->m_name);
        ASSERT_NE(s->m_renderClump.Get(), nullptr);
        ASSERT_NE(s->m_headClump.Get(), nullptr);
        EXPECT_EQ(s->m_weapon.inWorld, 1) << "its rifle";
        // Without a mount bone to follow the head stands at the root, not at
        // the world's origin.
        Frame();
        const RwV3d head = RwFrameGetLTM(RpClumpGetFrame(s->m_headClump.Get()))->pos;
        const RwV3d* root = s->GetPosition();
        EXPECT_NEAR(head.x, root->x, 0.01f);
        EXPECT_NEAR(head.z, root->z, 0.01f);
    }
    EXPECT_NE(OfSide(1)->m_hatClump.Get(), nullptr) << "the rifleman wears the hat";
    EXPECT_EQ(OfSide(2)->m_hatClump.Get(), nullptr);

    // The rifleman's head has a skin whose bone matrices stand off the
    // heads' reference skeleton (neck at 0, the head 12 above it, the jaw 4
    // below the head and 6 forward): its bones' offsets, each less its
    // ancestors'. The officer's head has no skin.
    const float expected[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, -1, 1}, {0, 0, 0}};
    for (int bone = 0; bone < 4; ++bone)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(OfSide(1)->m_headBoneOffsets[bone][k], expected[bone][k]) << bone << " " << k;
            EXPECT_EQ(OfSide(2)->m_headBoneOffsets[bone][k], 0.0f) << bone << " " << k;
        }

    // The rifleman falls a second after it appears, lies a second while its
    // rifle drops, goes, and the pool makes the next.
    for (int frame = 0; frame < 240 && Count(": prints 11\n") < 2; ++frame) Frame();
    EXPECT_EQ(Count("soldier 'Rifleman': drops pickup 5 x1\n"), 1) << m_session->Log().Text();
    EXPECT_EQ(Count("soldier 'Rifleman': gone\n"), 1);
    EXPECT_EQ(Count("soldier 'Rifleman': appears for side 1, weapon 0\n"), 2);
    EXPECT_EQ(Count("soldier 'Officer': appears for side 2, weapon 0\n"), 1) << "the officer still stands";
    EXPECT_EQ(Count(": prints 11\n"), 2);
    EXPECT_EQ(Count(": prints 12\n"), 1);
    EXPECT_EQ(Count(": prints 13\n"), 1);
}

// Told to fire, as the AI and the script's "SetFiring" tell it, the officer
// shoots its target: its rifle's bullet flies into the rifleman, who takes
// the damage and knows who shot it.
TEST_F(DemoSoldiersTest, ASoldierToldToFireShootsAtItsTarget) {
    ASSERT_GT(UntilBothStand(300), 0) << m_session->Log().Text();
    SoldierEntity* officer = OfSide(2);
    SoldierEntity* rifleman = OfSide(1);
    std::array<float, 9> scales{};
    for (int zone = 0; zone < 9; ++zone) {
        scales[static_cast<std::size_t>(zone)] = HitZoneDamageScale(zone);
        SetHitZoneDamageScale(zone, 1.0f);
    }
    rifleman->m_ai.SetStateBit(35, true);  // it takes damage
    officer->m_ai.m_target = rifleman->GetHandle();
    officer->m_spreadYaw = officer->m_spreadPitch = 0.0f;
    officer->SetFiring(1);
    EXPECT_EQ(officer->m_ai.m_fireWord, 1);

    const int rounds = officer->m_weapon.rounds;
    bool hit = false;
    for (int frame = 0; frame < 40 && !hit; ++frame) {
        Frame();
        hit = rifleman->GetHitPoints() < 100;
    }
    for (int zone = 0; zone < 9; ++zone) SetHitZoneDamageScale(zone, scales[static_cast<std::size_t>(zone)]);
    EXPECT_LT(officer->m_weapon.rounds, rounds) << "the officer's rifle fired";
    ASSERT_TRUE(hit) << "the rifleman was hit";
    EXPECT_EQ((100 - rifleman->GetHitPoints()) % 25, 0) << "by the rifle's 25-point bullets";
    EXPECT_EQ(rifleman->m_ai.m_lastAttacker, officer->GetHandle());
}

}  // namespace
