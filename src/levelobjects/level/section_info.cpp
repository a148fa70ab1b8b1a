#include "levelobjects/level/section_info.h"

#include "framework/level_sections.h"

#include <cmath>

namespace {

constexpr SectionMemoryGroup kDefaults[3] = {
    {8.0f, 0, {0x180000, 0x180000, 0x180000, 0x180000}},
    {8.0f, 0, {0x200000, 0x200000, 0x200000, 0x200000}},
    {4.0f, 0, {0x80000, 0x80000, 0x80000, 0x80000}},
};
// Level-wide budgets that outlive the object giving them; reset by the level-start hook.
SectionMemoryGroup g_groups[3] = {kDefaults[0], kDefaults[1], kDefaults[2]};

// What the section loading reads: the four budgets in slot mode, else the
// shared size in whole megabytes (rounded up, so no level gets less than
// it asked for).
void Publish() {
    LevelSectionSettings& settings = GetSectionSettings();
    const SectionMemoryGroup& g = g_groups[0];
    for (int i = 0; i < 4; ++i) settings.sectionSizes[i] = g.slotMode ? static_cast<std::uint32_t>(g.slotBudget[i] > 0 ? g.slotBudget[i] : 0) : 0;
    settings.sizeSettingMb = (SectionInfo::SharedSectionBytes() + 0xFFFFFu) / 0x100000u;
    GetWantedSections().perSlotMode = g.slotMode != 0;
}

}  // namespace

void SectionInfo::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id > 17 || it.PayloadSize() < 4) continue;
        SectionMemoryGroup& g = g_groups[id / 6];
        const std::uint32_t field = id % 6;
        if (field == 0)
            g.memoryMB = it.ReadFloat();
        else if (field == 1)
            g.slotMode = static_cast<std::int32_t>(it.ReadU32());
        else
            g.slotBudget[field - 2] = static_cast<std::int32_t>(it.ReadU32());
    }
    Publish();
}

void SectionInfo::LevelStart() {
    for (int i = 0; i < 3; ++i) g_groups[i] = kDefaults[i];
    Publish();
}
void SectionInfo::LevelClear() {}
void SectionInfo::LevelStop() {}

int SectionInfo::GetSectionFlag() { return g_groups[0].slotMode; }
const std::int32_t* SectionInfo::GetSectionRecord() { return g_groups[0].slotBudget; }
float SectionInfo::GetSectionValue() { return g_groups[0].memoryMB; }
const SectionMemoryGroup& SectionInfo::Group(int group) { return g_groups[group < 0 || group > 2 ? 0 : group]; }

std::uint32_t SectionInfo::SharedSectionBytes() {
    const float mb = g_groups[0].memoryMB;
    // Negative, zero and NaN sizes all mean the default.
    if (!(mb > 0.0f)) return kDefaultSectionAreaSize;
    const double bytes = std::ceil(static_cast<double>(mb) * 0x100000);
    return bytes >= 0xFFF00000 ? 0xFFF00000u : static_cast<std::uint32_t>(bytes);
}
