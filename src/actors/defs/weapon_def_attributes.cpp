/*
 * Turns a raw attribute payload into a field of a weapon record. The table entry found by id gives
 * the conversion and the byte offset, and ApplyWeaponAttr checks the length, converts and writes.
 * Values held in assets are finished later by NumberArrived or AnimArrived, which receive the
 * field's address and a ticket, and write only if the ticket still matches the table's serial.
 */
#include "actors/defs/weapon_def_attributes.h"

#include "actors/defs/npc_weapon_defs.h"
#include "actors/defs/player_weapon_defs.h"
#include "core/name_hash.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "god/god_string.h"
#include "god/god_value.h"
#include "levelobjects/trigger/payload_words.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::uint32_t SerialOf(std::uint32_t table) {
    return table == eWeaponTablePlayer ? PlayerWeaponDefsSerial() : NPCWeaponDefsSerial();
}

// Packs the table into the upper 32 bits and its serial into the lower 32, so there is nothing to
// allocate or free; this relies on 64-bit pointers. The player table at serial 5 gives
// 0x100000005; after the next game start the serial is 6 and TicketCurrent refuses it.
void* Ticket(WeaponTable table) {
    const std::uintptr_t t = (static_cast<std::uintptr_t>(table) << 32) | SerialOf(table);
    return reinterpret_cast<void*>(t);
}

bool TicketCurrent(void* ticket) {
    const auto t = reinterpret_cast<std::uintptr_t>(ticket);
    return static_cast<std::uint32_t>(t) == SerialOf(static_cast<std::uint32_t>(t >> 32));
}

int NumberArrived(GodAsset* record, void* field, void* ticket) {
    const GodValue* value = GodAsValue(record);
    if (value && TicketCurrent(ticket)) std::memcpy(field, &value->value, 4);
    return 0;
}

int AnimArrived(GodAsset* record, void* field, void* ticket) {
    const GodString* text = GodAsString(record);
    if (text && text->GetText() && TicketCurrent(ticket)) {
        const std::uint32_t hash = Fnv1Hash32(text->GetText());
        std::memcpy(field, &hash, 4);
    }
    return 0;
}

void Store(void* field, float v) { std::memcpy(field, &v, 4); }
void Store(void* field, std::int32_t v) { std::memcpy(field, &v, 4); }

}  // namespace

std::int32_t SaturatingTrunc(float value) {
    if (std::isnan(value)) return 0;
    // The largest int32 has no exact float, so the test uses 2147483648, one above it. The cast
    // below is undefined outside the range, which is why NaN and both ends are handled first.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

const WeaponAttr* FindWeaponAttr(const WeaponAttr* table, std::size_t count, std::uint32_t id) {
    // If an id is listed twice, the first entry wins.
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].id == id) return &table[i];
    return nullptr;
}

void ApplyWeaponAttr(const WeaponAttr& attr, void* record, WeaponTable table, const std::uint8_t* p,
                     std::uint32_t size) {
    // The entry must describe the record type passed in, because the offset is applied to raw
    // bytes.
    void* field = static_cast<std::uint8_t*>(record) + attr.offset;
    const std::uint32_t need = attr.kind == eAttrGodID || attr.kind == eAttrNumber || attr.kind == eAttrAnim ? 8
                               : attr.kind == eAttrVec3                                                     ? 12
                                                                                                            : 4;
    if (!p || size < need) return;
    switch (attr.kind) {
        case eAttrInt: Store(field, IntAt(p)); break;
        case eAttrFloat: Store(field, FloatAt(p) * attr.scale); break;
        case eAttrGodID: std::memcpy(field, p, 8); break;
        case eAttrNumber:
        case eAttrAnim: {
            const GodID id{U32At(p), U32At(p + 4)};
            // An empty id leaves the field as it was; it does not clear it.
            if (id.IsNone()) break;
            GodAssetRequest(id, attr.kind == eAttrNumber ? GodValue::kType : GodString::kType,
                            attr.kind == eAttrNumber ? NumberArrived : AnimArrived, field, Ticket(table));
            break;
        }
        case eAttrIntToFloat: Store(field, static_cast<float>(IntAt(p))); break;
        case eAttrUIntToFloat: Store(field, static_cast<float>(U32At(p))); break;
        case eAttrBool: Store(field, IntAt(p) != 0 ? 1 : 0); break;
        case eAttrVec3: std::memcpy(field, p, 12); break;
        case eAttrLowByte: *static_cast<std::uint8_t*>(field) = static_cast<std::uint8_t>(U32At(p) & 0xff); break;
        case eAttrTanHalf: {
            const float degrees = FloatAt(p);
            // Written as a negated range test so that NaN is rejected too. 90 degrees passes and
            // stores the tangent of 45 degrees, about 1.0.
            if (!(degrees > 0.0f && degrees < 180.0f)) break;
            Store(field, std::tan(degrees * 0.5f * 3.14159265358979f / 180.0f));
            break;
        }
        // Truncation goes toward zero, so -2.7 is stored as -2.0.
        case eAttrTrunc: Store(field, static_cast<float>(SaturatingTrunc(FloatAt(p)))); break;
        case eAttrAtLeastOne: {
            const float v = FloatAt(p);
            Store(field, std::isnan(v) || v < 1.0f ? 1.0f : v);
            break;
        }
        default: break;
    }
}
