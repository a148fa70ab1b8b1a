/*
 * Converts floats to script integers, testing the limits first because an out-of-range cast is
 * undefined in C++.
 */
#include "script/vm/script_cell.h"

#include <cmath>

std::int32_t ScriptFloatToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
