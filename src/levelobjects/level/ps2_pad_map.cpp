/*
 * The constructor puts -1 in every entry of the five tables.
 */
#include "levelobjects/level/ps2_pad_map.h"

PS2PadMap::PS2PadMap() {
    for (auto& table : m_tables)
        for (std::int32_t& entry : table) entry = -1;
}
