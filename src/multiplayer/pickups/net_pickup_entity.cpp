/*
 * Makes the pickup entities that stand in the match's slots and keeps them in step with the slot
 * table. The table asks cNetPickupEntities for a pickup; that builds one from a trigger or through
 * Spawn(), writes the slot number into it and keeps its handle. A pickup that is taken, swapped or
 * destroyed on its own gives up its number and releases the slot itself, and a take or swap is
 * also sent to the other players.
 */
#include "multiplayer/pickups/net_pickup_entity.h"

#include "core/host_log.h"

#include "multiplayer/net_game_session.h"
#include "multiplayer/pickups/net_pickup_trigger.h"
#include "platform/rw/rw_matrix.h"
#include "tnet/net_messenger.h"
#include "world/entity/entity_class_sizes.h"

#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up; it
// shares the pickups' pool.
const EntityClassSizeRegistrar g_size("cNetPickupEntity", PickupEntity::kConsoleSize, sizeof(cNetPickupEntity));

bool IsSlot(int slot) { return slot >= 0 && slot < kNetPickupSlots; }

void SendToOthers(cNetMessage& message) {
    cNetGameSession& session = GetNetGameSession();
    if (cNetMessenger* messenger = session.messenger()) messenger->sendGuaranteedUnordered(&message, session.otherPlayers());
}

}  // namespace

cNetPickupEntity* cNetPickupEntity::CreateFromTrigger(cNetPickupTrigger* trigger) {
    if (!trigger) return nullptr;
    // A match's pickups are never evicted: every console keeps the same.
    void* memory = Allocate(kConsoleSize, 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* pickup = new (memory) cNetPickupEntity();
    pickup->InitFromTrigger(trigger);
    // A failed set-up shows only as this state on an entity that already exists, so it has to be
    // destroyed here and not just dropped.
    if (pickup->HasState(eEntityCreationFailed)) {
        Destroy(pickup, 0);
        return nullptr;
    }
    return pickup;
}

cNetPickupEntity* cNetPickupEntity::Spawn(int type, int ammo, const RwV3d& position) {
    void* memory = Allocate(kConsoleSize, 0, kTriggerType);
    if (!memory) return nullptr;
    auto* pickup = new (memory) cNetPickupEntity();
    pickup->m_triggerRef.Set(nullptr);
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos = position;
    if (!pickup->SetUp(type, ammo, at, 1, nullptr, 0.0f)) {
        Destroy(pickup, 0);
        return nullptr;
    }
    return pickup;
}

cNetPickupEntity::~cNetPickupEntity() {
    // Gone some other way than through its slot (the level's end, an
    // eviction): the slot no longer holds it.
    if (!IsSlot(m_slot)) return;
    const int slot = m_slot;
    m_slot = -1;
    GetNetPickupManager().releaseSlot(slot);
}

void cNetPickupEntity::OnTaken() {
    if (!IsSlot(m_slot)) return;
    sNetPickupTaken taken;
    taken.slot = m_slot;
    // Given up before the release, so that the destructor finds no slot later and cannot empty one
    // that another pickup has filled since.
    m_slot = -1;
    GetNetPickupManager().releaseSlot(taken.slot);
    HostLog("pickups: took the pickup in slot %d\n", taken.slot);
    SendToOthers(taken);
}

bool cNetPickupEntity::OnSwapped(int type, int ammo) {
    if (!IsSlot(m_slot) || !cNetPickupManager::IsValidType(type)) return false;
    cNetPickupManager& pickups = GetNetPickupManager();
    const int slot = m_slot;
    // Copied by value, because releaseSlot() resets the record that slot() refers to.
    const RwV3d at = pickups.slot(slot).position;
    m_slot = -1;
    // createAtSlot() refuses a used slot, so the old record must go first.
    pickups.releaseSlot(slot);
    pickups.createAtSlot(slot, type, ammo, at);
    sNetPickupAmmo swap;
    swap.slot = slot;
    swap.type = type;
    swap.ammo = ammo;
    SendToOthers(swap);
    return true;
}

bool cNetPickupEntities::keep(cNetPickupEntity* pickup, int slot) {
    if (!pickup) return false;
    pickup->setSlot(slot);
    m_handles[slot] = pickup->GetHandle();
    return true;
}

bool cNetPickupEntities::makeFromTrigger(void* trigger, int slot) {
    if (!trigger || !IsSlot(slot)) return false;
    return keep(static_cast<cNetPickupTrigger*>(trigger)->makeForSlot(), slot);
}

bool cNetPickupEntities::make(int slot, int type, int ammo, const RwV3d& position) {
    if (!IsSlot(slot)) return false;
    return keep(cNetPickupEntity::Spawn(type, ammo, position), slot);
}

cNetPickupEntity* cNetPickupEntities::entity(int slot) const {
    if (!IsSlot(slot)) return nullptr;
    GameEntity* e = EntityFromHandleValue(m_handles[slot]);
    auto* pickup = dynamic_cast<cNetPickupEntity*>(e);
    // A handle alone is not enough: a taken pickup may still exist, but its slot number is -1 by
    // then and it no longer counts as standing here.
    return pickup && pickup->slot() == slot ? pickup : nullptr;
}

void cNetPickupEntities::destroy(int slot) {
    cNetPickupEntity* pickup = entity(slot);
    if (IsSlot(slot)) m_handles[slot] = 0;
    if (!pickup) return;
    // The slot goes with the caller: the pickup must not clear it again.
    pickup->setSlot(-1);
    GameEntity::Destroy(pickup, 0);
}

cNetPickupEntities& GetNetPickupEntities() {
    // File scope: the one set of the match's pickup entities.
    static cNetPickupEntities entities;
    return entities;
}
