#pragma once
// The level's particle data: the definition block (game data kind 11) from
// its text form, and the particle texture dictionary (kind 12). The text
// form is in docs/formats.md.

#include <cstdint>
#include <string>
#include <vector>

namespace particlewriter {

// One definition as the file holds it; the starting values are the
// particle editor's.
struct DefinitionDesc {
    std::string name;  // without ".dpp"
    std::uint32_t id = 0;
    std::int32_t version = 6;
    std::int32_t meshParticleCount = 300;
    float spawnExtent[3] = {10.0f, 10.0f, 10.0f};
    float rate = 2.0f;
    float duration = 10.0f;
    float lifetime = 4.0f;
    float speedScale = 30.0f;
    float acceleration[3] = {0.0f, -20.0f, 0.0f};
    float baseVelocity[3] = {0.0f, 1.0f, 0.0f};
    float velocityRange[3] = {0.35f, 0.0f, 0.35f};
    std::uint32_t startColour = 0xFFFF0000;
    std::uint32_t endColour = 0xFF0000FF;
    float startHalfSize[2] = {25.0f, 25.0f};
    float endHalfSize[2] = {25.0f, 25.0f};
    std::int32_t additive = 0;
    std::string texture;
    std::int32_t rotation = 1;
    std::int32_t meshFlag = 0;
    std::string meshModel;
    float meshScale = 1.0f;
    std::string child;
    std::int32_t childFlag = 0;
    float childRate = 0.0f;
    float emitterVelocity[3] = {0.0f, 0.0f, 0.0f};
    float emitterGravity = 0.0f;
    std::uint32_t middleColour = 0xFF00FF00;
};

// Malformed blocks for the reader's tests and seeds.
enum class Break {
    None,
    CountPastEnd,  // the count promises one more index entry than the block holds
    OffsetOutside,  // the last entry's definition ends past the block
    LongIndexName,  // the first index name fills all 36 bytes
    LongTexts,  // the first definition's three texts fill all 32 bytes
    TextureSlot,  // the first definition's texture slot holds 0xFFFFFFFF
};
const std::vector<Break>& AllBreaks();
const char* BreakName(Break b);
bool ParseBreak(const std::string& name, Break* out);

// Index entries, then the definitions in their order right after them.
std::vector<std::uint8_t> WriteBlock(const std::vector<DefinitionDesc>& definitions, Break broken = Break::None);

// The text form: "definition NAME ID" starts a definition, field lines set
// its values; false with a message naming the line on an error.
bool ParseDefinitions(const std::string& text, std::vector<DefinitionDesc>& out, std::string& error);

// The particle texture dictionary: "smoke", "spark" and "dust", 16 x 16,
// and "decals", a 128 x 128 atlas of 16 marks in 32-pixel cells.
std::vector<std::uint8_t> WriteTexDictionary();
// The body of a kind-26 record: the particle mesh models, here one,
// "debris.rp2", a box of half size 1 (mesh definitions scale it) whose
// faces carry normals and baked shades of stone.
std::vector<std::uint8_t> WriteMeshBlock();

// Seeds of the definition block reader.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds();

}  // namespace particlewriter
