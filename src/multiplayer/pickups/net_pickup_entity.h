#pragma once
// A pickup of the match: the pickup entity with the number of the slot it
// stands in (the same slot on every console), and the maker the slot table
// makes and unmakes its pickups with. A pickup with no slot is none: one
// that cannot be given a slot is destroyed at once.

#include "actors/pickups/pickup_entity.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "world/entity/entity_handle.h"

class cNetPickupTrigger;

class cNetPickupEntity final : public PickupEntity {
public:
    // The level trigger's pickup; none when the pools are full or its
    // type or model is not there.
    static cNetPickupEntity* CreateFromTrigger(cNetPickupTrigger* trigger);
    // A dropped or swapped pickup: upright at the position, falling to the
    // ground.
    static cNetPickupEntity* Spawn(int type, int ammo, const RwV3d& position);

    ~cNetPickupEntity() override;

    // The local player took it: the other consoles hear of it (16).
    void OnTaken() override;
    // The local player swapped his weapon for it: the dropped weapon takes
    // its slot here and on the other consoles (18).
    bool OnSwapped(int type, int ammo) override;

    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

private:
    int m_slot = -1;
};

class cNetPickupEntities final : public cNetPickupMaker {
public:
    // trigger: the cNetPickupTrigger that registered itself.
    bool makeFromTrigger(void* trigger, int slot) override;
    bool make(int slot, int type, int ammo, const RwV3d& position) override;
    void destroy(int slot) override;
    // The pickup standing in the slot; none when empty or gone.
    cNetPickupEntity* entity(int slot) const;

private:
    bool keep(cNetPickupEntity* pickup, int slot);

    EntityHandle m_handles[kNetPickupSlots] = {};
};

cNetPickupEntities& GetNetPickupEntities();
