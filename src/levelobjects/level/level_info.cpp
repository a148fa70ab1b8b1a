#include "levelobjects/level/level_info.h"

namespace {
// Level-wide values that outlive the object giving them; reset by the level-start hook.
float g_values[5] = {};
}  // namespace

void LevelInfo::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() < 5 && it.PayloadSize() >= 4) g_values[it.Id()] = it.ReadFloat();
}

void LevelInfo::LevelStart() {
    for (float& v : g_values) v = 0.0f;
}
void LevelInfo::LevelClear() {}
void LevelInfo::LevelStop() {}
float LevelInfo::Value(int i) { return i >= 0 && i < 5 ? g_values[i] : 0.0f; }
