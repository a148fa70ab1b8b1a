#pragma once
// The animation tests' fixture: the entity fixture with the model container
// plug-in attached, the animation system and bank slots started, and
// helpers that build banks and models with the animation writers.

#include "animwriter/anim_bank_writer.h"
#include "animwriter/model_container_writer.h"
#include "entity_fixture.h"
#include "god/god_memory_stream.h"
#include "world/animation/anim_bank.h"

#include <cstdint>
#include <string>
#include <vector>

struct RpClump;
struct RpHAnimHierarchy;

class AnimTest : public EntityTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // Parses on the heap; the bank is freed at the end of the test.
    AnimBank* HeapBank(const animwriter::Bank& bank);
    // Parses into a buffer of the size kept by the fixture.
    AnimBank* BufferBank(const animwriter::Bank& bank, std::uint32_t size, bool* ok = nullptr);
    // A model read from its container; destroyed at the end of the test.
    RpClump* Model(const animwriter::ModelContainer& model, bool* ok = nullptr);
    // A chain of n hierarchy nodes on n frames, node i having id ids[i]
    // (ids default to i + 1; pass 100 to mark the root-motion node).
    static animwriter::ModelContainer ChainModel(int n, const std::vector<std::int32_t>& ids = {});
    RpHAnimHierarchy* Hierarchy(RpClump* clump);

private:
    std::vector<AnimBank*> m_heapBanks;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<RpClump*> m_models;
};

// The name hash the game looks clips up by.
std::uint32_t AnimKey(const std::string& name);
