/*
 * Makes, sets up and destroys the two entities that can stand for the local player, the avatar and
 * the spectator, when the session asks for them as its avatar maker. Each is held by handle, in
 * m_player or m_spectator, and an earlier one is destroyed before its successor is made. Both pass
 * through SetUpPlayer, which registers them under the player index, applies the trigger's settings
 * and places them. For an avatar the loadout is written before the entity is created.
 */
#include "multiplayer/avatars/net_player_trigger.h"

#include "core/host_log.h"
#include "framework/flow_events.h"
#include "multiplayer/avatars/net_soldier.h"
#include "multiplayer/avatars/net_watching_avatar.h"
#include "multiplayer/avatars/net_static_cam_trigger.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/spawning/net_level_params.h"
#include "platform/rw/rw_frame.h"
#include "world/banks/weapon_banks.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cstring>

namespace {

bool IsWeaponType(int type) { return type >= 0 && type < kPlayerWeaponTypes; }

// Zeroes the owner's handle before the entity is destroyed, so the member no longer names it while
// Destroy runs. A handle of 0, or one that finds nothing, destroys nothing.
void DestroyEntityOf(EntityHandle& handle) {
    GameEntity* e = handle ? EntityFromHandleValue(handle) : nullptr;
    handle = 0;
    if (e) GameEntity::Destroy(e, 0);
}

}  // namespace

cNetPlayerTrigger::cNetPlayerTrigger() { GetNetGameSession().setAvatarMaker(this); }

cNetPlayerTrigger::~cNetPlayerTrigger() {
    cNetGameSession& session = GetNetGameSession();
    // Another trigger may have registered itself since; its registration has to stay.
    if (session.avatarMaker() == this) session.setAvatarMaker(nullptr);
    DestroyEntityOf(m_spectator);
}

cNetSoldier* cNetPlayerTrigger::avatar() const {
    GameEntity* e = Player();
    PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
    return dynamic_cast<cNetSoldier*>(p);
}

cNetSpectator* cNetPlayerTrigger::spectator() const {
    GameEntity* e = m_spectator ? EntityFromHandleValue(m_spectator) : nullptr;
    PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
    return dynamic_cast<cNetSpectator*>(p);
}

void cNetPlayerTrigger::HandleEvents(const CEventMessage& message) {
    // The session places the player: the game's start makes none.
    if (FlowEventHandle(eFlowStartGame).Is(message)) {
        // Goes straight to Trigger's handler, past PlayerTrigger's, and binds the weapon
        // definitions only if that has not been done yet. A restart binds them again regardless.
        Trigger::HandleEvents(message);
        if (!m_weaponDefsBound) BindWeaponDefs();
        return;
    }
    if (FlowEventHandle(eFlowRestartStartGame).Is(message)) {
        BindWeaponDefs();
        return;
    }
    if (FlowEventHandle(eFlowRestartSystemEnd).Is(message)) return;
    PlayerTrigger::HandleEvents(message);
}

// Rebuilds the ammunition table from nothing, with -1 for a type that is not in the loadout. With
// primary 5, secondary -1, grenade 20 and count 2, type 5 gets 10000 rounds, type 20 gets 2, and
// the start weapon is 5.
void cNetPlayerTrigger::setRespawnLoadout(int primary, int secondary, int grenade, int grenadeCount) {
    // Only the player's own weapon types hold rounds.
    for (std::int32_t& count : m_startCounts) count = -1;
    std::memset(m_inLoadout, 0, sizeof m_inLoadout);
    const int carried[2] = {primary, secondary};
    for (int i = 0; i < 2; ++i) {
        m_carried[i] = IsWeaponType(carried[i]) ? carried[i] : -1;
        if (m_carried[i] < 0) continue;
        m_startCounts[m_carried[i]] = kRespawnRounds;
        m_inLoadout[m_carried[i]] = 1;
    }
    // A level that names a carried weapon for the grenade too (its rounds
    // would become the grenade count) gives that weapon its rounds.
    if (IsWeaponType(grenade) && grenade != m_carried[0] && grenade != m_carried[1]) {
        m_startCounts[grenade] = grenadeCount;
        m_inLoadout[grenade] = 1;
    }
    // Falls back from the first carried weapon to the second, then to type 0 when neither is
    // valid.
    m_startWeapon = m_carried[0] >= 0 ? m_carried[0] : m_carried[1] >= 0 ? m_carried[1] : 0;
}

void cNetPlayerTrigger::LoadCarriedBanks() {
    WeaponBanks::Reset();
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    for (int i = 0; i < 2; ++i) {
        // The slot stays at -1 unless a bank is requested for it below, so a bank number from an
        // earlier loadout does not linger.
        m_slotBanks[i] = -1;
        if (m_carried[i] < 0 || !s.weaponBank) continue;
        const int bank = s.weaponBank(m_carried[i]);
        if (bank < 0) continue;
        WeaponBanks::Load(i, bank);
        m_slotBanks[i] = bank;
    }
}

void cNetPlayerTrigger::SetUpPlayer(GameEntity* player, const RwMatrix& at) {
    LevelGlobalClearIf(player, m_playerIndex);
    LevelGlobalSet(player, m_playerIndex);
    ApplySettingsToPlayer();
    BindWeaponDefs();
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    if (s.setupPlayer) s.setupPlayer(player);
    // Placement comes last, so the given matrix replaces whatever position the steps above left in
    // the frame.
    if (RwFrame* frame = player->GetRootFrame()) {
        *RwFrameGetMatrix(frame) = at;
        RwFrameUpdateObjects(frame);
    }
}

bool cNetPlayerTrigger::spawnLocalAvatar(const RwMatrix& at, int team, int weapon) {
    DestroyEntityOf(m_player);
    // Runs the pending deletes now, so the old avatar is dealt with before its successor asks for
    // memory.
    GameEntity::ProcessDeferredDeletes(0);
    if (const cNetLevelParams* params = cNetLevelParams::Current()) {
        const int primary = NpcWeaponToWeaponIndex(params->getTeamWeaponDef(team, weapon));
        const int grenade = NpcWeaponToWeaponIndex(params->getTeamWeaponDef(team, 4));
        setRespawnLoadout(primary, -1, grenade, GetWeaponSelectSlot(weapon));
    } else {
        // Without level parameters the carried pair is used again, with no grenade. The arguments
        // are copies, so the tables can be overwritten inside without losing them.
        setRespawnLoadout(m_carried[0], m_carried[1], -1, 0);
    }
    cNetGameSession& session = GetNetGameSession();
    cNetSoldier* soldier = cNetSoldier::Create(this);
    // The earlier avatar was destroyed above, so a failure here leaves the player without one.
    if (!soldier) {
        HostLog("net: the local avatar could not be made\n");
        return false;
    }
    m_player = soldier->GetHandle();
    SetUpPlayer(soldier, at);
    session.setLocalAvatar(soldier);
    const RwV3d p = at.pos;
    HostLog("net: local avatar spawned for team %d with weapon %d at %.1f,%.1f,%.1f\n", team, soldier->m_currentWeapon,
            static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    return true;
}

void cNetPlayerTrigger::destroyLocalAvatar() { DestroyEntityOf(m_player); }

void cNetPlayerTrigger::createSpectator() {
    DestroyEntityOf(m_spectator);
    cNetSpectator* watcher = cNetSpectator::Create(this);
    if (!watcher) {
        HostLog("net: the spectator avatar could not be made\n");
        return;
    }
    m_spectator = watcher->GetHandle();
    LoadCarriedBanks();
    // Without a player to watch it shows the level's fixed view.
    RwMatrix view = Matrix();
    // The trigger's own matrix serves as the view when the level has no fixed camera.
    if (const cNetStaticCamTrigger* camera = cNetStaticCamTrigger::Current()) {
        view = camera->Matrix();
        camera->streamSections();
    }
    SetUpPlayer(watcher, view);
    watcher->setViewTransform(view);
    HostLog("net: spectator view at %.1f,%.1f,%.1f\n", static_cast<double>(view.pos.x),
            static_cast<double>(view.pos.y), static_cast<double>(view.pos.z));
}

void cNetPlayerTrigger::destroySpectator() { DestroyEntityOf(m_spectator); }
