#pragma once
// The game's pipe ids, registered with the pipeline-delivery plug-in just
// before (7 rows) and just after (28 rows) the engine's plug-in attaches.

#include <cstdint>

struct PdsPipeRow {
    bool after;
    std::uint32_t pipeId;
    std::uint32_t parentId;  // 0: none
    std::uint32_t kind;
    std::uint32_t templateId;
};

constexpr int kPdsPipeRowCount = 35;
const PdsPipeRow* PdsPipeRows();

// Each registers its rows in order; false when any registration failed (the
// rest still run).
bool RegisterPdsPipesBefore();
bool RegisterPdsPipesAfter();
