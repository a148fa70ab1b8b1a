#pragma once
// The manager of the level's pulse zones: a fixed pool of 32 zones, the
// list of the live ones (newest first) that it ticks once a frame, and the
// table of their ids. An id is generation << 16 | slot, slot 1 to 32, so a
// destroyed zone's id finds nothing even after its place is used again;
// everything outside the manager holds zones only by id.

#include <cstdint>

class PulseZone;
class PulseZoneTrigger;

class PulseZones {
public:
    static constexpr int kPoolSize = 32;

    // Module hooks: the level's start (the pool and an empty table), its
    // restart (every zone destroyed, the table cleared) and its end (the
    // zones and the pool gone), and the frame tick.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);

    // A new zone for the trigger; its id, or 0 (found by nothing) when the
    // pool has no zone left.
    static std::uint32_t Create(PulseZoneTrigger* trigger);
    static PulseZone* FindById(std::uint32_t id);
    static void Destroy(PulseZone* zone);
    static void DestroyAll();

    // The newest live zone (follow PulseZone::next), and their number.
    static PulseZone* First();
    static int Count();

private:
    static std::uint32_t AllocId(PulseZone* zone);
    static void FreeId(std::uint32_t id);
};
