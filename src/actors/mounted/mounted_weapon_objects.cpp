/*
 * Turns the attribute packets of level data into mounted-weapon setup. One class fills a kind's
 * record through a table that pairs attribute ids with fields, one clears the loaded marks and
 * requests kind assets, and the trigger keeps the values that its own weapon reads later. Each
 * handler passes the packet to its base class first, then walks the attributes under its own class
 * name. Payloads shorter than the value they should hold are skipped by the selector and the
 * trigger.
 */
#include "actors/mounted/mounted_weapon_objects.h"

#include "actors/defs/mounted_weapon_def.h"
#include "actors/defs/weapon_def_attributes.h"
#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "levelobjects/trigger/level_object_create.h"
#include "levelobjects/trigger/payload_words.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Gives a field as its byte offset in the record, so the table below can be constant data and one
// routine can write any field, nested ones such as projectileHitSettings.colour included.
#define F(field) static_cast<std::uint32_t>(offsetof(MountedWeaponDef, field))

// Attribute 1 is the full view angle, kept as the view-window tangent;
// seconds become frames; the arcs are kept as halves.
const WeaponAttr kAttrs[] = {
    {1, eAttrTanHalf, F(viewWindow), 1},
    {2, eAttrVec3, F(muzzleOffset), 1},
    {3, eAttrFloat, F(projectileSpeed), 1},
    {4, eAttrFloat, F(shotInterval), 60},
    {5, eAttrInt, F(damage), 1},
    {6, eAttrFloat, F(spread), 1},
    {7, eAttrFloat, F(attr7Value), 1},
    {8, eAttrInt, F(reloadAmmo), 1},
    {9, eAttrFloat, F(recoilYawRange), 1},
    {10, eAttrFloat, F(recoilPitchRange), 1},
    {11, eAttrFloat, F(shakeAmount), 1},
    {12, eAttrFloat, F(zoomShakeAmount), 1},
    {13, eAttrGodID, F(attachSound), 1},
    {14, eAttrGodID, F(detachSound), 1},
    {15, eAttrInt, F(hasFireSound), 1},
    {16, eAttrInt, F(fireSoundLoops), 1},
    {17, eAttrGodID, F(fireSound), 1},
    {18, eAttrGodID, F(fireStopSound), 1},
    {19, eAttrVec3, F(viewOffset), 1},
    {20, eAttrVec3, F(viewRotation), 1},
    {21, eAttrInt, F(canZoom), 1},
    {22, eAttrVec3, F(zoomViewOffset), 1},
    {23, eAttrVec3, F(zoomViewRotation), 1},
    {24, eAttrFloat, F(zoomTime), 60},
    {25, eAttrFloat, F(zoomFactor), 1},
    {26, eAttrFloat, F(pitchLimit), 0.5f},
    {27, eAttrFloat, F(yawLimit), 0.5f},
    {28, eAttrFloat, F(turnRate), 1},
    {29, eAttrFloat, F(zoomTurnRate), 1},
    {30, eAttrFloat, F(boundsSize), 1},
    {31, eAttrInt, F(projectileHitSettings.colour), 1},
    {32, eAttrInt, F(projectileHitSettings.colour2), 1},
    {33, eAttrFloat, F(projectileHitSettings.widthScale), 1},
    {34, eAttrFloat, F(projectileHitSettings.heightScale), 1},
    {35, eAttrFloat, F(projectileHitSettings.lengthMin), 1},
    {36, eAttrFloat, F(projectileHitSettings.lengthRange), 1},
    {37, eAttrFloat, F(projectileHitSettings.fadeDistance), 1},
    {38, eAttrFloat, F(burstLengthA), 1},
    {39, eAttrFloat, F(burstLengthB), 1},
    {40, eAttrFloat, F(pauseLengthA), 1},
    {41, eAttrFloat, F(pauseLengthB), 1},
};

#undef F

// A half arc of -1 stays -1 (the kind's value applies).
float HalfUnlessDefault(float value) { return value == -1.0f ? -1.0f : value * 0.5f; }

}  // namespace

void CMountedWeaponBehavior::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    // The packet is walked twice because the kind decides which record is written, and attribute 0
    // may stand after the others. With several of them the last one counts; with none, m_kind
    // keeps its earlier value.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0 && it.PayloadSize() >= 4) m_kind = static_cast<std::int32_t>(it.ReadU32());
    MountedWeaponDef* def = MountedWeaponDef::Get(m_kind);
    if (!def) return;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // Ids without a row in the table are passed over, among them id 0, which the first walk
        // has used.
        const WeaponAttr* attr = FindWeaponAttr(kAttrs, std::size(kAttrs), it.Id());
        if (attr) ApplyWeaponAttr(*attr, def, eWeaponTablePlayer, it.Payload(), it.PayloadSize());
    }
}

void CMountedWeaponSelector::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0) RequestKindAssets(it.Payload(), it.PayloadSize());
}

int CMountedWeaponSelector::RequestKindAssets(const std::uint8_t* payload, std::uint32_t size) {
    // The marks are cleared before the payload is looked at, so an empty or short payload still
    // leaves every kind unloaded. Get needs no null test here because k stays inside the table.
    for (int k = 0; k < kMountedWeaponKinds; ++k) MountedWeaponDef::Get(k)->loaded = 0;
    if (!payload || size < 4) return 0;
    const std::uint32_t count = U32At(payload);
    // Counts the whole 8-byte ids behind the count word: a size of 30 has room for (30 - 4) / 8 =
    // 3, so a count of 5 is cut to 3. The size test above must come first, or the unsigned
    // subtraction would wrap.
    const std::uint32_t room = (size - 4) / 8;
    const std::uint32_t n = count < room ? count : room;
    for (std::uint32_t i = 0; i < n; ++i) {
        GodID id;
        // The ids begin 4 bytes into the payload and may be misaligned for a 64-bit read, so they
        // are copied out bytewise.
        std::memcpy(&id, payload + 4 + 8 * i, 8);
        GodAssetRequest(id, kKindAssetType, nullptr, nullptr, nullptr);
    }
    return static_cast<int>(n);
}

void MountedWeaponTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t size = it.PayloadSize();
        const std::uint8_t* p = it.Payload();
        const int id = static_cast<int>(it.Id());
        // Attributes 0 and 6 carry 8-byte ids and are finished inside this block; the others
        // handled here are 4-byte words.
        if (id == 0 || id == 6) {
            if (size < 8) continue;
            GodID value;
            std::memcpy(&value, p, 8);
            if (id == 0) {
                m_objectId = value;
                if (!value.IsNone()) GodAssetRequest(value, 46, nullptr, nullptr, nullptr);
            } else {
                m_scriptClass = value;
                GodAssetRequest(value, 10, nullptr, nullptr, nullptr);
            }
            continue;
        }
        if (size < 4) continue;
        const std::int32_t word = IntAt(p);
        // A field whose attribute is missing keeps its default. For the limits, the reload ammo
        // and the NPC damage that is -1, which lets the kind's value apply.
        switch (id) {
            case 1: m_kind = word; break;
            case 2: m_keepCrosshair = word; break;
            case 3: m_startAmmo = word; break;
            case 4: m_npcAmmo = word; break;
            case 5: m_usableBy = word; break;
            case 7: m_showWeapon = word; break;
            case 8: m_showMount = word; break;
            case 9: m_showShield = word; break;
            // The same four bytes are read again as a float. Level data gives the full arc, so 90
            // is kept as 45 to either side, while -1 is kept whole so that the weapon's test for
            // it still matches.
            case 10: m_pitchLimit = HalfUnlessDefault(FloatAt(p)); break;
            case 11: m_yawLimit = HalfUnlessDefault(FloatAt(p)); break;
            case 12: m_reloadAmmo = word; break;
            case 13: m_npcDamage = word; break;
            default: break;
        }
    }
}

bool RegisterMountedWeaponClasses() {
    // Each later call stands left of the &&, so all three classes are tried even after a failure.
    bool ok = RegisterLevelObjectClass<CMountedWeaponBehavior>();
    ok = RegisterLevelObjectClass<CMountedWeaponSelector>() && ok;
    ok = RegisterLevelObjectClass<MountedWeaponTrigger>() && ok;
    return ok;
}
