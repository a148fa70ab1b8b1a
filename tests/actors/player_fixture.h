/*
 * A test calls MakePlayer after SetUp and then drives the player through MoveTo, SetInput and
 * Step. The run state, input block, controller values, weapon definitions and shell record are
 * globals, so SetUp and TearDown both reset them and no test inherits another's values. The player
 * and its trigger live in the two members, which TearDown empties.
 */
#pragma once
// The player suites' fixture: the projectile fixture's worlds and pools, a
// player trigger with its defaults, a player made from it, the weapon
// definitions cleared, and controller port 0 written directly.

#include "actors/player/game_input_block.h"
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/projectile_manager.h"
#include "core/settings_record.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "projectile_fixture.h"
#include "world/entity/level_globals.h"

#include <cstring>

class PlayerTest : public ProjectileTest {
protected:
    void SetUp() override {
        ProjectileTest::SetUp();
        ClearDefs();
        ProfileDefaults();
        RunState = 0;
        GameInputBlock = 0;
        ClearInputs();
        g_controllerInput.SetDeadZone(0.0f);
        RecordingShell().Reset();
        RpRandomSeed(5);
        trigger = new (std::nothrow) PlayerTrigger();
    }
    void TearDown() override {
        // A test that never made a player leaves this null. The player ends first, while the
        // trigger it was created from still exists.
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        delete trigger;
        trigger = nullptr;
        ClearDefs();
        ClearInputs();
        // ClearInputs writes only the values, so the flags of each port need their own pass.
        for (int i = 0; i < kControllerPorts; ++i)
            for (int k = 0; k < kGameInputCount; ++k) g_controllerInput.SetInputFlags(i, k, 0);
        GameInputBlock = 0;
        RunState = 0;
        RecordingShell().Reset();
        ClearLevelGlobals();
        ProjectileTest::TearDown();
    }
    static void ClearDefs() {
        for (int i = 0; i < kPlayerWeaponDefs; ++i) {
            // The bytes are zeroed in place, hence the cast to void*, and PlayerWeaponDefsInit
            // runs only once the whole table is blank.
            PlayerWeaponDef* d = GetPlayerWeaponDef(i);
            std::memset(static_cast<void*>(d), 0, sizeof *d);
        }
        PlayerWeaponDefsInit();
    }
    static void ClearInputs() {
        for (int i = 0; i < kControllerPorts; ++i)
            for (int k = 0; k < kGameInputCount; ++k) g_controllerInput.Ports()[i].inputs[k].value = 0.0f;
    }
    static void SetInput(int input, float value) { g_controllerInput.Ports()[0].inputs[input].value = value; }

    // The player of the trigger, set up, standing at the point (its frame
    // at the eye).
    PlayerEntity* MakePlayer(const RwV3d& at = RwV3d{0.0f, 120.0f, 0.0f}) {
        player = PlayerEntity::Create(trigger);
        if (!player) return nullptr;
        trigger->m_player = player->GetHandle();
        player->SetupFromTrigger();
        // The placement comes after SetupFromTrigger, so the given point wins over any the setup
        // chose.
        RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
        RwMatrixSetIdentity(m);
        m->pos = at;
        RwFrameUpdateObjects(player->GetRootFrame());
        return player;
    }
    void MoveTo(const RwV3d& p) { player->SetPosition(&p); }
    // One frame of the entity steps.
    void Step(float dt = 1.0f) {
        // The states are read after Update, so a change made there already decides whether Move
        // and HandleWorldCollision run in this step.
        player->PreUpdate(dt);
        player->Update(dt);
        if (player->HasState(eEntityMoving)) player->Move(dt);
        if (player->HasState(eEntityMoving | eEntityWorldCollision)) player->HandleWorldCollision(dt);
        player->PostUpdate(dt);
    }

    PlayerTrigger* trigger = nullptr;
    PlayerEntity* player = nullptr;
};
