/*
 * Writes the starting list straight into the shared WantedSections settings, so nothing is kept in
 * the object. LevelStart has to run before the level's attributes are read, or it would overwrite
 * them.
 */
#include "levelobjects/level/starting_sections.h"

#include "framework/level_sections.h"

void StartingSections::HandleAttributes(const AttributePacket& packet) {
    WantedSections& wanted = GetWantedSections();
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id > 8 || it.PayloadSize() < 4) continue;
        const auto value = static_cast<std::int32_t>(it.ReadU32());
        // Id 0 is taken first because id - 1 would wrap round. The rest go in pairs: ids 1 and 2
        // fill entry 0, ids 7 and 8 entry 3.
        if (id == 0)
            wanted.present = value != 0;
        else if (id % 2 == 1)
            wanted.sections[(id - 1) / 2] = value;
        else
            wanted.targetSlots[(id - 1) / 2] = value;
    }
}

void StartingSections::LevelStart() {
    WantedSections& wanted = GetWantedSections();
    wanted.present = false;
    for (int i = 0; i < 4; ++i) {
        wanted.sections[i] = i + 1;
        wanted.targetSlots[i] = i + 1;
    }
}
void StartingSections::LevelClear() {}
void StartingSections::LevelStop() {}
