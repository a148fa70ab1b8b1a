#pragma once
// The match's pickups in 32 numbered slots that are the same on every
// console: the level's own pickups (registered in order at game start and
// restored in the same slots each round), the weapons dying players drop
// and the weapons swapped at a pickup. Messages 16, 17 and 18 name a
// pickup by its slot; the synchronise message carries every slot.
// What stands in a slot is made by the pickup maker the game installs (the
// networked pickup entity); without one a slot holds only its record.

#include "multiplayer/net_game_messages.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

class cBitStream;

constexpr int kNetPickupSlots = 32;
constexpr int kNetPickupTypeMax = 109;
constexpr int kNetPickupAmmoMax = 1000000;

struct sNetPickupTaken final : cNetGameMessage<16> {
    int slot = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetPickupDropped final : cNetGameMessage<17> {
    int slot = 0;
    int type = 0;
    int ammo = 0;
    float x = 0, y = 0, z = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetPickupAmmo final : cNetGameMessage<18> {
    int slot = 0;
    int type = 0;
    int ammo = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

// What makes and unmakes the thing lying in a slot (the networked pickup
// entity); a maker that fails leaves the slot empty.
class cNetPickupMaker {
public:
    virtual ~cNetPickupMaker() = default;
    // A level trigger's pickup again (trigger as registered); false: none.
    virtual bool makeFromTrigger(void* trigger, int slot) = 0;
    virtual bool make(int slot, int type, int ammo, const RwV3d& position) = 0;
    virtual void destroy(int slot) = 0;
};

class cNetPickupManager {
public:
    struct Slot {
        bool used = false;
        int type = 0;
        int ammo = 0;
        RwV3d position{};
    };

    void setMaker(cNetPickupMaker* maker) { m_maker = maker; }
    void clearAll();
    // A level pickup (its trigger remembered for the rounds to come) or,
    // while rebuilding, its restored one. -1 when all slots are taken.
    int addPickup(int type, int ammo, const RwV3d& position, void* trigger);
    // A client's level pickup: remembered in the host's order, in no slot
    // (the host's slots come with the synchronise message), so that a
    // restored round fills the same slots here.
    void addLevelTrigger(int type, int ammo, const RwV3d& position, void* trigger);
    // A level trigger that dies is no longer asked for its pickup.
    void forgetTrigger(const void* trigger);
    void restoreLevelPickups();
    int findFreeSlot() const;
    void removeSlot(int slot);
    // The slot's thing goes by itself (taken, or gone with the level): the
    // slot empties without the maker.
    void releaseSlot(int slot);
    bool createAtSlot(int slot, int type, int ammo, const RwV3d& position);
    void replaceAtSlot(int slot, int type, int ammo);
    int count() const { return m_count; }
    int levelPickupCount() const { return m_levelCount; }
    const Slot& slot(int n) const { return m_slots[n < 0 || n >= kNetPickupSlots ? 0 : n]; }
    static bool IsValidType(int type) { return type >= 0 && type <= kNetPickupTypeMax; }

    void packAll(cBitStream& s) const;
    // Read into out (untouched slots empty); false for a bad entry.
    static bool unpackAll(cBitStream& s, Slot out[kNetPickupSlots]);
    // Replaces every slot by what was read.
    void applyUnpacked(const Slot in[kNetPickupSlots]);

private:
    struct LevelPickup {
        void* trigger = nullptr;
        bool forgotten = false;
        int type = 0;
        int ammo = 0;
        RwV3d position{};
    };

    void fill(int slot, int type, int ammo, const RwV3d& position);

    Slot m_slots[kNetPickupSlots];
    int m_count = 0;
    LevelPickup m_level[kNetPickupSlots];
    int m_levelCount = 0;
    bool m_rebuilding = false;
    cNetPickupMaker* m_maker = nullptr;
};

cNetPickupManager& GetNetPickupManager();
