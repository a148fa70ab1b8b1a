/*
 * Drives the player trigger through a level's start and its restarts, and fills its loadout from
 * the settings record. PlayerTriggerEvents picks the step for each message: making the player,
 * setting it up at the game's start, and destroying and making it again around a restart.
 * CarriedLoadout writes both the live loadout and a saved copy, then raises m_loadoutPending; the
 * restart's start event uses that flag to call RestoreLoadout before the player is set up again.
 */
#include "singleplayer/player/player_trigger_forms.h"

#include "actors/player/player_entity.h"
#include "actors/player/player_inventory.h"
#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/run_state.h"
#include "levelobjects/spawning/player_trigger.h"
#include "singleplayer/player/player_rules.h"
#include "world/banks/weapon_banks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace SinglePlayer {

namespace {

// Types from the record pass this range check before they index m_inLoadout or m_startCounts.
bool IsWeaponType(int type) { return type >= 0 && type < kPlayerWeaponTypes; }
// The vehicles' second guns are never carried.
bool Carriable(int type) { return IsWeaponType(type) && type != 30 && type != 36; }

// The thrown items the level hands on as the loadout's start counts (items
// 2 and 5 never go over; the player keeps 0, 1, 3, 4 and 6 himself).
constexpr int kCarriedThrownItems[] = {7, 8, 9, 10, 11, 12};

void StartGame(PlayerTrigger* t) {
    t->BindWeaponDefs();
    SetUpPlayerFromTrigger(t);
    t->PlacePlayer();
    t->StartPendingRide();
}

}  // namespace

void SetUpPlayerFromTrigger(PlayerTrigger* t) {
    GameEntity* e = t ? t->Player() : nullptr;
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    if (!e || !s.setupPlayer) return;
    s.setupPlayer(e);
    if (PlayerEntity* p = e->AsPlayerEntity()) p->m_streamSlot = p->GetFreeWeaponSlot();
}

void PlayerTriggerEvents(PlayerTrigger* t, const CEventMessage& message) {
    if (!t) return;
    if (t->IsOwnEvent(PlayerTrigger::eOwnStartSystem, message)) {
        t->LoadDeathAnims();
        t->UnlinkOwnEvent(PlayerTrigger::eOwnStartSystem);
    } else if (t->IsOwnEvent(PlayerTrigger::eOwnDravoStartSystem, message)) {
        t->CreatePlayer();
        t->UnlinkOwnEvent(PlayerTrigger::eOwnDravoStartSystem);
    } else if (FlowEventHandle(eFlowStartGame).Is(message)) {
        // Once a level: the restarts set the player up again themselves.
        if (t->m_started) return;
        StartGame(t);
        t->m_started = 1;
    } else if (t->IsOwnEvent(PlayerTrigger::eOwnRestartStartGame, message)) {
        // The flag is lowered before the restore, so each time it is raised the loadout is
        // restored once. The restore must precede StartGame, which sets the player up from the
        // trigger.
        if (t->m_loadoutPending) {
            t->m_loadoutPending = 0;
            RestoreLoadout(t);
        }
        StartGame(t);
    } else if (FlowEventHandle(eFlowRestartSystemBegin).Is(message)) {
        t->DestroyPlayer();
    } else if (FlowEventHandle(eFlowRestartSystemEnd).Is(message)) {
        t->CreatePlayer();
    }
}

bool CarriedLoadout(PlayerTrigger* t) {
    const SettingsRecord* settings = GetSettingsRecord();
    if (!t || !settings) return false;
    const CarryOverState& c = settings->carriedState;
    // Every refusal comes before the first write, which is what leaves the trigger untouched on
    // false.
    if (!CarryOverAllowed(static_cast<int>(RestartCount), settings->progressRecorded != 0, c, GetCurrentLevel()))
        return false;
    std::memset(t->m_inLoadout, 0, sizeof t->m_inLoadout);
    // A type keeps -1 unless a count is carried for it. Carried ammunition below 0 becomes 0
    // further down, so it can't be mistaken for that mark.
    std::fill(std::begin(t->m_startCounts), std::end(t->m_startCounts), -1);
    for (int i = 0; i < 2; ++i) {
        const int type = c.carriedWeaponTypes[i];
        t->m_carried[i] = Carriable(type) ? type : -1;
        if (t->m_carried[i] == -1) continue;
        t->m_inLoadout[type] = 1;
        t->m_startCounts[type] = std::max(0, c.carriedWeaponAmmo[i]);
    }
    // A weapon in hand that is neither carried one is the third.
    const int hand = c.currentWeaponType;
    // With an empty carried slot a hand of -1 matches here, which does no harm because Carriable
    // refuses -1 anyway.
    const bool handCarried = hand == t->m_carried[0] || hand == t->m_carried[1];
    t->m_thirdWeapon = Carriable(hand) && !handCarried && InventoryItemOfWeapon(hand) < 0 ? hand : -1;
    if (t->m_thirdWeapon != -1) t->m_inLoadout[hand] = 1;
    for (int item : kCarriedThrownItems) {
        const int type = WeaponTypeOfItem(item);
        const int count = c.inventoryCounts[item];
        if (!IsWeaponType(type) || count <= 0) continue;
        t->m_inLoadout[type] = 1;
        t->m_startCounts[type] = count;
    }
    // The weapon in hand starts only if it is in the loadout and is no inventory item. Otherwise
    // the first filled carried slot is taken, then type 0: with carried {-1, 4} and an inventory
    // item in hand, the start weapon is 4.
    if (IsWeaponType(hand) && t->m_inLoadout[hand] && InventoryItemOfWeapon(hand) < 0)
        t->m_startWeapon = hand;
    else
        t->m_startWeapon = t->m_carried[0] != -1 ? t->m_carried[0] : t->m_carried[1] != -1 ? t->m_carried[1] : 0;
    t->m_carryOver = 1;
    // A level restart takes the same loadout again.
    t->m_savedCarried[0] = t->m_carried[0];
    t->m_savedCarried[1] = t->m_carried[1];
    t->m_savedStart = t->m_startWeapon;
    std::copy(std::begin(t->m_startCounts), std::end(t->m_startCounts), std::begin(t->m_savedCounts));
    t->m_loadoutPending = 1;
    return true;
}

void RestoreLoadout(PlayerTrigger* t) {
    if (!t) return;
    t->RebuildLoadout();
    const int third = t->m_thirdWeapon;
    if (!IsWeaponType(third)) return;
    // The words saved by CarriedLoadout cover the carried pair, the start weapon and the counts,
    // but not the third weapon. It is marked again here, after the rebuild, from m_thirdWeapon,
    // which therefore has to outlive the restart.
    t->m_inLoadout[third] = 1;
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    const int bank = s.weaponBank ? s.weaponBank(third) : -1;
    if (bank != -1) WeaponBanks::Load(2, bank);
}

}  // namespace SinglePlayer
