#pragma once
// A VM cell: 32 bits holding an integer, the bits of a float, a truth
// value, an ObjectHandle, an index or one word of a GodID. Cells carry no
// type; instructions and natives know what they hold.

#include <cstdint>
#include <cstring>

using ScriptCell = std::uint32_t;

inline std::int32_t CellToInt(ScriptCell cell) { return static_cast<std::int32_t>(cell); }
inline ScriptCell IntToCell(std::int32_t value) { return static_cast<ScriptCell>(value); }
inline float CellToFloat(ScriptCell cell) {
    float f;
    std::memcpy(&f, &cell, sizeof f);
    return f;
}
inline ScriptCell FloatToCell(float value) {
    ScriptCell cell;
    std::memcpy(&cell, &value, sizeof cell);
    return cell;
}
// Float to integer as scripts expect it: truncation toward zero,
// saturating at the integer's limits, NaN giving 0.
std::int32_t ScriptFloatToInt(float value);
