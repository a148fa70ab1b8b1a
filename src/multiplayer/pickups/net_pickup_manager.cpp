/*
 * Keeps the records of what lies in each slot, and has the installed maker build or destroy the
 * matching thing. Level pickups are also kept in a second list, in the order they registered, from
 * which restoreLevelPickups() fills the slots again. The whole table travels through packAll(),
 * unpackAll() and applyUnpacked(), in that order, while the three small messages carry single
 * changes. m_count has to match the number of used slots at all times, since it tells the reader
 * how many entries follow.
 */
#include "multiplayer/pickups/net_pickup_manager.h"

#include "core/bit_stream.h"

#include <cmath>

namespace {

// This width also carries the count in packAll(), so it has to hold 32 itself and not just the
// highest slot, 31.
const std::uint32_t kSlotBits = BitWidth(kNetPickupSlots);
const std::uint32_t kTypeBits = BitWidth(kNetPickupTypeMax + 1);
const std::uint32_t kAmmoBits = BitWidth(kNetPickupAmmoMax);

bool IsSlot(int slot) { return slot >= 0 && slot < kNetPickupSlots; }

// Keeps the value within what the ammo field is meant to carry: -5 becomes 0 and 1000001 becomes
// 1000000. A negative number cast to unsigned would otherwise turn into a huge one.
int ClampAmmo(int ammo) { return ammo < 0 ? 0 : ammo > kNetPickupAmmoMax ? kNetPickupAmmoMax : ammo; }

}  // namespace

void sNetPickupTaken::pack(cBitStream& s) { s.WriteBits(static_cast<std::uint32_t>(slot), kSlotBits); }

void sNetPickupTaken::unpack(cBitStream& s) {
    slot = static_cast<int>(s.ReadBits(kSlotBits));
    ok = IsSlot(slot);
}

void sNetPickupDropped::pack(cBitStream& s) {
    s.WriteBits(static_cast<std::uint32_t>(slot), kSlotBits);
    s.WriteBits(static_cast<std::uint32_t>(type), kTypeBits);
    s.WriteBits(static_cast<std::uint32_t>(ClampAmmo(ammo)), kAmmoBits);
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteFloat(z);
}

void sNetPickupDropped::unpack(cBitStream& s) {
    slot = static_cast<int>(s.ReadBits(kSlotBits));
    type = static_cast<int>(s.ReadBits(kTypeBits));
    ammo = static_cast<int>(s.ReadBits(kAmmoBits));
    x = s.ReadFloat();
    y = s.ReadFloat();
    z = s.ReadFloat();
    ok = IsSlot(slot) && cNetPickupManager::IsValidType(type) && IsFinite3(x, y, z);
}

void sNetPickupAmmo::pack(cBitStream& s) {
    s.WriteBits(static_cast<std::uint32_t>(slot), kSlotBits);
    s.WriteBits(static_cast<std::uint32_t>(type), kTypeBits);
    s.WriteBits(static_cast<std::uint32_t>(ClampAmmo(ammo)), kAmmoBits);
}

void sNetPickupAmmo::unpack(cBitStream& s) {
    slot = static_cast<int>(s.ReadBits(kSlotBits));
    type = static_cast<int>(s.ReadBits(kTypeBits));
    ammo = static_cast<int>(s.ReadBits(kAmmoBits));
    ok = IsSlot(slot) && cNetPickupManager::IsValidType(type);
}

void cNetPickupManager::clearAll() {
    for (int i = 0; i < kNetPickupSlots; ++i) removeSlot(i);
    m_count = 0;
    // With the list of level pickups gone too, a later restore makes nothing until triggers
    // register again. The maker stays installed.
    for (LevelPickup& l : m_level) l = LevelPickup{};
    m_levelCount = 0;
    m_rebuilding = false;
}

void cNetPickupManager::fill(int slot, int type, int ammo, const RwV3d& position) {
    m_slots[slot] = Slot{true, type, ammo, position};
    ++m_count;
}

int cNetPickupManager::addPickup(int type, int ammo, const RwV3d& position, void* trigger) {
    const int slot = findFreeSlot();
    if (slot < 0 || !IsValidType(type)) return -1;
    if (m_maker && !m_maker->makeFromTrigger(trigger, slot)) return -1;
    fill(slot, type, ammo, position);
    // A restored pickup is already in the list. Adding it again would lengthen the list that
    // restoreLevelPickups() is walking at that moment.
    if (!m_rebuilding && m_levelCount < kNetPickupSlots) m_level[m_levelCount++] = LevelPickup{trigger, false, type, ammo, position};
    return slot;
}

void cNetPickupManager::addLevelTrigger(int type, int ammo, const RwV3d& position, void* trigger) {
    if (m_levelCount < kNetPickupSlots && IsValidType(type))
        m_level[m_levelCount++] = LevelPickup{trigger, false, type, ammo, position};
}

void cNetPickupManager::forgetTrigger(const void* trigger) {
    // The entry is marked and not taken out, so the entries after it keep their order. The flag is
    // needed because a null trigger alone does not make restoreLevelPickups() skip an entry.
    for (int i = 0; trigger && i < m_levelCount; ++i)
        if (m_level[i].trigger == trigger) m_level[i] = LevelPickup{nullptr, true, 0, 0, RwV3d{}};
}

void cNetPickupManager::restoreLevelPickups() {
    m_rebuilding = true;
    // Every slot is emptied first, dropped weapons included, because addPickup() takes the lowest
    // free one: if all are made, the first three entries land in slots 0, 1 and 2.
    for (int i = 0; i < kNetPickupSlots; ++i) removeSlot(i);
    m_count = 0;
    for (int i = 0; i < m_levelCount; ++i) {
        const LevelPickup& l = m_level[i];
        if (!l.forgotten) addPickup(l.type, l.ammo, l.position, l.trigger);
    }
    m_rebuilding = false;
}

int cNetPickupManager::findFreeSlot() const {
    for (int i = 0; i < kNetPickupSlots; ++i)
        if (!m_slots[i].used) return i;
    return -1;
}

void cNetPickupManager::removeSlot(int slot) {
    if (!IsSlot(slot) || !m_slots[slot].used) return;
    // The maker must not let the dying thing call releaseSlot() from here: the count would fall
    // twice for one pickup, from 5 to 3.
    if (m_maker) m_maker->destroy(slot);
    m_slots[slot] = Slot{};
    --m_count;
}

void cNetPickupManager::releaseSlot(int slot) {
    // Releasing an empty slot does nothing, which keeps the count from falling below the slots in
    // use.
    if (!IsSlot(slot) || !m_slots[slot].used) return;
    m_slots[slot] = Slot{};
    --m_count;
}

bool cNetPickupManager::createAtSlot(int slot, int type, int ammo, const RwV3d& position) {
    if (!IsSlot(slot) || m_slots[slot].used || !IsValidType(type)) return false;
    // A pickup that cannot be made stands in no slot.
    if (m_maker && !m_maker->make(slot, type, ammo, position)) return false;
    fill(slot, type, ammo, position);
    return true;
}

void cNetPickupManager::replaceAtSlot(int slot, int type, int ammo) {
    if (!IsSlot(slot) || !m_slots[slot].used || !IsValidType(type)) return;
    // A copy, since removeSlot() resets the record. If the new pickup cannot be made, the slot
    // stays empty.
    const RwV3d at = m_slots[slot].position;
    removeSlot(slot);
    createAtSlot(slot, type, ammo, at);
}

void cNetPickupManager::packAll(cBitStream& s) const {
    s.WriteBits(static_cast<std::uint32_t>(m_count), kSlotBits);
    for (int i = 0; i < kNetPickupSlots; ++i) {
        const Slot& p = m_slots[i];
        if (!p.used) continue;
        s.WriteBits(static_cast<std::uint32_t>(i), kSlotBits);
        s.WriteBits(static_cast<std::uint32_t>(p.type), kTypeBits);
        s.WriteBits(static_cast<std::uint32_t>(ClampAmmo(p.ammo)), kAmmoBits);
        s.WriteFloat(p.position.x);
        s.WriteFloat(p.position.y);
        s.WriteFloat(p.position.z);
    }
}

// Fills only the caller's array, so the live table is untouched when the data is refused. After
// false the array may hold some entries and is not to be applied.
bool cNetPickupManager::unpackAll(cBitStream& s, Slot out[kNetPickupSlots]) {
    for (int i = 0; i < kNetPickupSlots; ++i) out[i] = Slot{};
    const int count = static_cast<int>(s.ReadBits(kSlotBits));
    if (count > kNetPickupSlots) return false;
    for (int n = 0; n < count; ++n) {
        const int slot = static_cast<int>(s.ReadBits(kSlotBits));
        const int type = static_cast<int>(s.ReadBits(kTypeBits));
        const int ammo = static_cast<int>(s.ReadBits(kAmmoBits));
        const float x = s.ReadFloat(), y = s.ReadFloat(), z = s.ReadFloat();
        // A slot named twice is refused as well: the second entry would overwrite the first and
        // leave fewer pickups than the count promised.
        if (!IsSlot(slot) || !IsValidType(type) || !IsFinite3(x, y, z) || out[slot].used) return false;
        out[slot] = Slot{true, type, ammo, RwV3d{x, y, z}};
    }
    return !s.Overflowed();
}

void cNetPickupManager::applyUnpacked(const Slot in[kNetPickupSlots]) {
    for (int i = 0; i < kNetPickupSlots; ++i) removeSlot(i);
    m_count = 0;
    // Each entry goes back into the slot it was sent with, gaps included. The list of level
    // pickups is not changed.
    for (int i = 0; i < kNetPickupSlots; ++i)
        if (in[i].used) createAtSlot(i, in[i].type, in[i].ammo, in[i].position);
}

cNetPickupManager& GetNetPickupManager() {
    // File scope: the one slot table of the match, the same on every console.
    static cNetPickupManager manager;
    return manager;
}
