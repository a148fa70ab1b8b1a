#pragma once
// The game's records on engine objects: EntityLinkData on atomics, clumps and
// frames (LightLinkData on lights, WorldLinkData on worlds) ties the object to
// its owning entity, its level section, the database entry that shares it and
// the tracking references that point at it. MaterialSurfaceData holds a
// material's surface value: surface index in the low 16 bits (0xFFFF none),
// collision mask bits in the high 16 bits.

#include <cstdint>


class TrackingRef;
struct RpLight;

class EntityLinkData {
public:
    static constexpr std::uint8_t kNoSection = 255;
    static constexpr std::uint8_t kMainWorld = 127;

    EntityLinkData() = default;
    virtual ~EntityLinkData() = default;
    EntityLinkData(const EntityLinkData&) = delete;
    EntityLinkData& operator=(const EntityLinkData&) = delete;

    // Flags 1, section none, id -1, no key, game value 0 (owner and references
    // are set by the constructor callback, not here).
    virtual void Init();
    // The flags byte and game value from the source; section none, id -1.
    virtual void CopyFrom(const EntityLinkData& source);
    // The dying object: every reference is emptied and a shared object is
    // taken out of the database's file-info table.
    virtual void Release(void* dyingObject);

    // The slot as 16 bits: 255 reads 0xFFFF, 127 reads 0x7FFF.
    std::uint16_t GetSectionSlot() const;
    void SetSectionSlot(std::uint16_t slot);

    // Puts a reference at the head of the list / takes it out and empties it.
    void LinkRef(TrackingRef* ref);
    void UnlinkRef(TrackingRef* ref);
    TrackingRef* FirstRef() const { return m_references; }

    std::uint8_t m_flags = 1;
    std::uint8_t m_sectionSlot = kNoSection;
    std::int16_t m_sectionId = -1;
    std::uint32_t m_sharedKey = 0;
    std::uint32_t m_gameValue = 0;
    std::uint32_t m_owner = 0;  // the owning entity's handle

private:
    TrackingRef* m_references = nullptr;
};

class LightLinkData : public EntityLinkData {
public:
    using EntityLinkData::CopyFrom;
    void Init() override;
    void Release(void* dyingObject) override;
    // Base copy, links none.
    virtual void CopyFrom(const LightLinkData& source);

    RpLight* m_nextLight = nullptr;
    RpLight* m_prevLight = nullptr;
};

class WorldLinkData : public EntityLinkData {
public:
    using EntityLinkData::CopyFrom;
    void Init() override;
    // The base copy, and the world flag.
    virtual void CopyFrom(const WorldLinkData& source);

    std::uint32_t m_worldFlag = 0;
    std::uint32_t m_constructed = 0;
};

class MaterialSurfaceData {
public:
    MaterialSurfaceData() = default;
    virtual ~MaterialSurfaceData() = default;
    MaterialSurfaceData(const MaterialSurfaceData&) = delete;
    MaterialSurfaceData& operator=(const MaterialSurfaceData&) = delete;

    virtual void Init();
    // A value of 0xFFFF0000 or more keeps only its low 16 bits.
    virtual void CopyFrom(const MaterialSurfaceData& source);
    virtual void Release();

    // The stream reader's rule: a 16-bit -1 written as 32 bits is surface 0xFFFF.
    static std::uint32_t Normalise(std::uint32_t value);

    std::uint32_t m_value = 0;
};
