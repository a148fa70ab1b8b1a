#pragma once
// A pad map that level data may name; this program reads nothing from it.

#include "framework/behavior.h"

#include <cstdint>

class PS2PadMap : public CBehavior {
public:
    static constexpr const char* kClassName = "PS2PadMap";
    static constexpr std::uint32_t kConsoleSize = 0x1C0;

    PS2PadMap();
    void HandleAttributes(const AttributePacket&) override {}

    std::int32_t m_word = 0;
    std::int32_t m_tables[5][20];
};
