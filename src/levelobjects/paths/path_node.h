#pragma once
// A path node as level data names it. The path graph arrives whole with the
// level's data, so the command stream never creates one; the class exists
// so that its name is known.

#include "framework/behavior.h"

#include <cstdint>

class PathNode : public CBehavior {
public:
    static constexpr const char* kClassName = "PathNode";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket&) override {}

    std::int32_t m_word = 0;
};
