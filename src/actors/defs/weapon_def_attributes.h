#pragma once
// How the weapon definition objects write an attribute into a table record:
// by a table of (attribute, conversion, field offset, scale). A payload
// shorter than its value is skipped; number and animation-name assets are
// requested and written when they arrive, unless a game start has reset the
// table since (the request carries the table's serial).

#include <cstddef>
#include <cstdint>

enum WeaponAttrKind : std::uint8_t {
    eAttrInt,           // s32
    eAttrFloat,         // float x scale
    eAttrGodID,         // two words
    eAttrNumber,        // a number asset's value word
    eAttrAnim,          // a string asset's upper-cased FNV-1 hash
    eAttrIntToFloat,    // s32 converted to float
    eAttrUIntToFloat,   // u32 converted to float
    eAttrBool,          // s32 stored as 0 or 1
    eAttrVec3,          // three floats
    eAttrLowByte,       // the integer's low byte into a u8
    eAttrTanHalf,       // tan(value / 2) of degrees in (0, 180), else ignored
    eAttrTrunc,         // float truncated to a whole number (saturating, NaN 0), stored as float
    eAttrAtLeastOne,    // float, at least 1.0 (NaN 1.0)
};

struct WeaponAttr {
    std::uint16_t id;
    std::uint8_t kind;
    std::uint32_t offset;
    float scale;
};

// Which table a record lies in, for the serial its late assets check.
enum WeaponTable : std::uint32_t { eWeaponTableNPC = 0, eWeaponTablePlayer = 1 };

// The attribute of the table with this id, none when not listed.
const WeaponAttr* FindWeaponAttr(const WeaponAttr* table, std::size_t count, std::uint32_t id);
// Writes the payload into the record's field.
void ApplyWeaponAttr(const WeaponAttr& attr, void* record, WeaponTable table, const std::uint8_t* payload,
                     std::uint32_t size);
// Saturating truncation: NaN 0, beyond the range its end.
std::int32_t SaturatingTrunc(float value);
