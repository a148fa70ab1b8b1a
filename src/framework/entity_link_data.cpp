/*
 * Fills, copies and tears down the records attached to engine objects. Init and CopyFrom leave a
 * record outside any section, while LinkRef and UnlinkRef keep a doubly linked list of tracking
 * references whose head lives in the record. Release empties that list when the object dies, so no
 * reference goes on pointing at it.
 */
#include "framework/entity_link_data.h"

#include "framework/level_lights.h"
#include "framework/tracking_ref.h"
#include "god/god_file_info.h"

void EntityLinkData::Init() {
    m_flags = 1;
    m_sectionSlot = kNoSection;
    m_sectionId = -1;
    m_sharedKey = 0;
    m_gameValue = 0;
}

// The shared key, owner and reference list stay the target's own, so a copy takes over none of the
// source's links.
void EntityLinkData::CopyFrom(const EntityLinkData& source) {
    m_flags = source.m_flags;
    m_gameValue = source.m_gameValue;
    m_sectionSlot = kNoSection;
    m_sectionId = -1;
}

void EntityLinkData::Release(void* dyingObject) {
    // UnlinkRef moves the head on to the next reference, which is what ends this loop.
    while (m_references != nullptr) {
        UnlinkRef(m_references);
    }
    if (m_sharedKey != 0) {
        const std::uint32_t size = GodAssetFileInfoLookup(m_sharedKey, dyingObject);
        if (size != kGodFileInfoAnySize) {
            GodAssetFileInfoRemove(m_sharedKey, size, dyingObject);
        }
    }
}

std::uint16_t EntityLinkData::GetSectionSlot() const {
    if (m_sectionSlot == kNoSection) {
        return 0xFFFF;
    }
    if (m_sectionSlot == kMainWorld) {
        return 0x7FFF;
    }
    return m_sectionSlot;
}

// The two 16-bit markers fold to 255 and 127, and GetSectionSlot widens them again: 0x7FFF is
// stored as 127 and reads back as 0x7FFF. Other slots keep only their low 8 bits.
void EntityLinkData::SetSectionSlot(std::uint16_t slot) {
    if (slot == 0xFFFF) {
        m_sectionSlot = kNoSection;
    } else if (slot == 0x7FFF) {
        m_sectionSlot = kMainWorld;
    } else {
        m_sectionSlot = static_cast<std::uint8_t>(slot);
    }
}

void EntityLinkData::LinkRef(TrackingRef* ref) {
    ref->m_prev = nullptr;
    ref->m_next = m_references;
    if (m_references != nullptr) {
        m_references->m_prev = ref;
    }
    m_references = ref;
}

void EntityLinkData::UnlinkRef(TrackingRef* ref) {
    if (ref->m_prev != nullptr) {
        ref->m_prev->m_next = ref->m_next;
    }
    if (ref->m_next != nullptr) {
        ref->m_next->m_prev = ref->m_prev;
    }
    if (m_references == ref) {
        m_references = ref->m_next;
    }
    ref->m_target = nullptr;
    ref->m_next = nullptr;
    ref->m_prev = nullptr;
}

void LightLinkData::Init() {
    EntityLinkData::Init();
    m_nextLight = nullptr;
    m_prevLight = nullptr;
}

void LightLinkData::Release(void* dyingObject) {
    EntityLinkData::Release(dyingObject);
    LevelLightRemove(static_cast<RpLight*>(dyingObject));
}

void LightLinkData::CopyFrom(const LightLinkData& source) {
    EntityLinkData::CopyFrom(source);
    m_nextLight = nullptr;
    m_prevLight = nullptr;
}

void WorldLinkData::Init() {
    EntityLinkData::Init();
    // Has to follow the base Init, which sets the flags to 1.
    m_flags = 0;
    m_worldFlag = 0;
}

void WorldLinkData::CopyFrom(const WorldLinkData& source) {
    EntityLinkData::CopyFrom(source);
    m_worldFlag = source.m_worldFlag;
}

void MaterialSurfaceData::Init() {
    m_value = 0;
}

void MaterialSurfaceData::CopyFrom(const MaterialSurfaceData& source) {
    m_value = Normalise(source.m_value);
}

void MaterialSurfaceData::Release() {}

// 0xFFFFFFFF becomes 0x0000FFFF, while 0xFFFE0003 lies below the limit and keeps its mask bits.
std::uint32_t MaterialSurfaceData::Normalise(std::uint32_t value) {
    return value >= 0xFFFF0000u ? (value & 0xFFFFu) : value;
}
