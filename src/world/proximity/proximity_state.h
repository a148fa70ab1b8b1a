#pragma once
// An entity's record of the proximity triggers it is inside: bit 2k of the
// mask stands for the first trigger of the k-th node of the cell list the
// last test used, bit 2k+1 for the second.

#include <cstdint>

struct TriggerCellNode;

struct ProximityState {
    std::uint32_t mask = 0;
    const TriggerCellNode* cell = nullptr;
};
