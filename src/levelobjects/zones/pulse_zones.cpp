/*
 * Keeps each live pulse zone on one linked list and in one id table, both held with the pool in a
 * single static state. Create takes memory from the pool, links the zone and hands out its id;
 * Destroy undoes all of it, and the tick, the restart and the level's end go through it.
 * LevelStart has to run before Create, since it makes the pool the zones come from.
 */
#include "levelobjects/zones/pulse_zones.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "levelobjects/zones/pulse_zone.h"
#include "levelobjects/zones/pulse_zone_trigger.h"

#include <new>

namespace {

struct ZoneIdEntry {
    std::uint16_t slot = 0;
    std::uint16_t generation = 0;
    PulseZone* zone = nullptr;

    std::uint32_t Id() const { return static_cast<std::uint32_t>(generation) << 16 | slot; }
};

struct Manager {
    FixedPool pool;
    PulseZone* head = nullptr;
    // Entry 0 is never used: slots run 1 to 32.
    ZoneIdEntry ids[PulseZones::kPoolSize + 1];
    std::uint32_t idGeneration = 0;
};

Manager& State() {
    // The static pulse zones' one state, built on first use.
    static Manager manager;
    return manager;
}

void ClearIds() {
    Manager& m = State();
    for (ZoneIdEntry& e : m.ids) e = ZoneIdEntry{};
    m.idGeneration = 0;
}

}  // namespace

void PulseZones::LevelStart() {
    DestroyAll();
    Manager& m = State();
    // The pool is made only while it has no capacity, so a start with no LevelStop before it
    // reuses the one already there.
    if (m.pool.Capacity() == 0) m.pool.Create(kPoolSize, static_cast<int>(sizeof(PulseZone)), "m_freePulseZoneList", 16, false);
    m.head = nullptr;
    ClearIds();
}

void PulseZones::LevelClear() {
    DestroyAll();
    ClearIds();
}

void PulseZones::LevelStop() {
    DestroyAll();
    State().pool.Destroy(true);
}

void PulseZones::Tick(float frameTime) {
    for (PulseZone* z = State().head; z;) {
        // Destroy gives z's memory back, so its successor is read beforehand. An inactive zone is
        // kept but not updated.
        PulseZone* next = z->next;
        // A zone whose trigger is gone has nothing to read its interval
        // or volume from: it ends.
        const int keep = !z->Trigger() ? 0 : z->active ? z->Update(frameTime) : 1;
        if (!keep) Destroy(z);
        z = next;
    }
}

std::uint32_t PulseZones::Create(PulseZoneTrigger* trigger) {
    Manager& m = State();
    void* memory = m.pool.Alloc();
    if (!memory) {
        HostLog("pulse zones: all %d zones are in use; trigger %d has none\n", kPoolSize,
                trigger ? trigger->ProximitySlot() : -1);
        return 0;
    }
    auto* zone = new (memory) PulseZone();
    zone->Init(trigger);
    zone->next = m.head;
    m.head = zone;
    zone->id = AllocId(zone);
    return zone->id;
}

// Takes the lowest empty slot and stamps it with the running generation. On a cleared table the
// first zone gets slot 1, generation 1, id 0x10001; if it is destroyed and slot 1 is taken again
// next, the new id is 0x20001 and the old one no longer matches.
std::uint32_t PulseZones::AllocId(PulseZone* zone) {
    Manager& m = State();
    for (int slot = 1; slot <= kPoolSize; ++slot) {
        ZoneIdEntry& e = m.ids[slot];
        if (e.Id() != 0 || e.zone) continue;
        // Skips generation 0, at the start and when the low 16 bits wrap, so a used entry's id is
        // never 0.
        if ((m.idGeneration & 0xFFFF) == 0) m.idGeneration = 1;
        e.slot = static_cast<std::uint16_t>(slot);
        e.generation = static_cast<std::uint16_t>(m.idGeneration);
        ++m.idGeneration;
        e.zone = zone;
        return e.Id();
    }
    return 0;
}

PulseZone* PulseZones::FindById(std::uint32_t id) {
    const std::uint32_t slot = id & 0xFFFF;
    if (slot < 1 || slot > kPoolSize) return nullptr;
    const ZoneIdEntry& e = State().ids[slot];
    return e.Id() == id ? e.zone : nullptr;
}

void PulseZones::FreeId(std::uint32_t id) {
    const std::uint32_t slot = id & 0xFFFF;
    if (slot >= 1 && slot <= kPoolSize) State().ids[slot] = ZoneIdEntry{};
}

void PulseZones::Destroy(PulseZone* zone) {
    if (!zone) return;
    Manager& m = State();
    for (PulseZone** at = &m.head; *at; at = &(*at)->next) {
        if (*at != zone) continue;
        *at = zone->next;
        break;
    }
    // Released before Shutdown, so a lookup by id from there on no longer finds the zone.
    FreeId(zone->id);
    zone->Shutdown();
    zone->~PulseZone();
    m.pool.Free(zone);
}

void PulseZones::DestroyAll() {
    while (PulseZone* z = State().head) Destroy(z);
}

PulseZone* PulseZones::First() { return State().head; }

int PulseZones::Count() {
    int n = 0;
    for (const PulseZone* z = State().head; z; z = z->next) ++n;
    return n;
}
