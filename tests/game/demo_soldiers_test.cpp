// The demo level's soldiers as the running game makes them: its spawn pool
// keeps a rifleman and an officer standing with their models and weapons
// (the rifleman's skinned head gives its head bone offsets), the rifleman
// falls, drops its rifle and is replaced; the runner walks to its cover
// point on its walking animation and fires at the officer its AI sees.

#include "running_demo.h"

#include "actors/soldiers/soldier_entity.h"
#include "core/name_hash.h"
#include "disctool/demo_runner.h"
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
#include <cstring>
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
    static SoldierEntity* Named(const char* name) {
        for (SoldierEntity* s : Soldiers())
            if (std::strcmp(s->m_name, name) == 0 && !s->HasState(eEntityDestroyPending)) return s;
        return nullptr;
    }
    // Plays frames until the runner's trigger has made it, a few seconds
    // past its delay at most.
    static SoldierEntity* UntilTheRunnerComes() {
        const int limit = static_cast<int>(kDemoRunnerDelay * 60.0f) + 300;
        SoldierEntity* runner = nullptr;
        for (int frame = 0; frame < limit && !(runner = Named("Runner")); ++frame) Frame();
        return runner;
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

// The runner comes to fire through its own AI: a while after its path's
// end its script takes the officer for its AI's target, its AI sees him and
// its script fires: its rifle's bullets fly into the officer, who takes the
// damage and knows who shot him. Nothing here tells either of them
// anything.
TEST_F(DemoSoldiersTest, TheRunnerFiresAtTheOfficerItsAISeesAndItsBulletsHitHim) {
    SoldierEntity* runner = UntilTheRunnerComes();
    ASSERT_NE(runner, nullptr) << m_session->Log().Text();
    SoldierEntity* officer = Named("Officer");
    ASSERT_NE(officer, nullptr);
    const int hitPoints = officer->GetHitPoints();
    const int rounds = runner->m_weapon.rounds;
    for (int frame = 0; frame < 480 && Count(": prints 163\n") == 0; ++frame) Frame();
    EXPECT_EQ(Count(": prints 162\n"), 1) << "its AI saw its target and it fired; " << m_session->Log().Text();
    EXPECT_EQ(runner->m_ai.GetTarget(), officer) << "its AI's target, from its script";
    EXPECT_LT(runner->m_weapon.rounds, rounds) << "the runner's rifle fired";
    ASSERT_LT(officer->GetHitPoints(), hitPoints) << "the officer was hit";
    EXPECT_GT(officer->GetHitPoints(), 0) << "and stands";
    EXPECT_EQ((hitPoints - officer->GetHitPoints()) % 25, 0) << "by the rifle's 25-point bullets";
    EXPECT_EQ(officer->m_ai.m_lastAttacker, runner->GetHandle());
    EXPECT_EQ(runner->m_ai.m_fireWord, 0) << "half a second on it held its fire";
}

// The runner walks to its cover point by its own AI in the game's frames:
// its script gives it the path and the walk, the walking animation's root
// motion carries it along the wall while its controller steers, and at the
// path's end it stands.
TEST_F(DemoSoldiersTest, TheRunnerWalksToItsCoverPointCarriedByItsWalkingAnimation) {
    SoldierEntity* runner = UntilTheRunnerComes();
    ASSERT_NE(runner, nullptr) << m_session->Log().Text();
    const RwV3d start = *runner->GetPosition();
    // At its point, pushed clear of the officer 72 away on its first frame:
    // two soldiers of radius 50 keep (50 + 50) / 1.25 apart.
    EXPECT_NEAR(start.x, kDemoRunnerAt[0], 10.0f);
    if (SoldierEntity* officer = Named("Officer")) {
        const RwV3d o = *officer->GetPosition();
        EXPECT_GE(std::hypot(start.x - o.x, start.z - o.z), (runner->m_radius + officer->m_radius) / 1.25f - 0.5f);
    }
    int walking = 0, frames = 0;
    for (; frames < 240 && Count(": prints 161\n") == 0; ++frames) {
        Frame();
        walking += runner->GetCurrentAnimKey() == Fnv1Hash32(kDemoWalkClip) ? 1 : 0;
    }
    ASSERT_EQ(Count(": prints 161\n"), 1) << "at its path's end after " << frames << " frames";
    EXPECT_GT(walking, 20) << "its walking animation played";
    const RwV3d end = *runner->GetPosition();
    EXPECT_GT(end.x - start.x, 35.0f) << "carried along the wall toward its point";
    EXPECT_LT(kDemoRunnerCoverAt[0] - end.x, 70.0f) << "within its path's arrival reach of the point";
    EXPECT_NEAR(end.z, kDemoRunnerCoverAt[2], 20.0f);
    EXPECT_NEAR(end.y, start.y, 1.0f) << "the walk keeps to the floor";
    EXPECT_GT(frames, 20) << "a walk, not a step";
    Frames(10);
    EXPECT_EQ(runner->GetCurrentAnimKey(), Fnv1Hash32(kDemoStandClip)) << "it stands";
    EXPECT_NEAR(runner->GetPosition()->x, end.x, 1.0f);
}

}  // namespace
