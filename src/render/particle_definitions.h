#pragma once
// The level's particle definitions: the definition block (game data kind
// 11) read into host records, found by id or by name, and bound to the
// particle texture dictionary (kind 12) by their texture names.
//
// Block layout (little-endian): a u32 count, count 44-byte index entries
// (a 36-byte name with ".dpp", the definition's offset from the block's
// start, its id), then the 268-byte definitions where the entries point.
// The file's 4-byte texture slot at offset 4 is never read; the host
// record's texture is set at binding.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RwTexDictionary;
struct RwTexture;
struct RwStream;

constexpr std::size_t kParticleIndexEntryBytes = 44;
constexpr std::size_t kParticleDefinitionBytes = 268;
// Map nodes and buckets of the id map; entries past the nodes are found by
// name only.
constexpr int kParticleIdMapNodes = 320;
constexpr int kParticleIdMapBuckets = 64;

struct ParticleDefinition {
    std::int32_t version = 6;
    RwTexture* texture = nullptr;  // bound from textureName, or none
    std::int32_t meshParticleCount = 300;
    float spawnExtent[3] = {10.0f, 10.0f, 10.0f};
    float rate = 2.0f;  // particles per 1/60 s
    float duration = 10.0f;  // seconds; 0 = continuous
    float lifetime = 4.0f;  // seconds
    float speedScale = 30.0f;
    float acceleration[3] = {0.0f, -20.0f, 0.0f};  // world space
    float baseVelocity[3] = {0.0f, 1.0f, 0.0f};  // emitter space
    float velocityRange[3] = {0.35f, 0.0f, 0.35f};
    std::uint32_t startColour = 0xFFFF0000;  // 0xAARRGGBB
    std::uint32_t endColour = 0xFF0000FF;
    float startHalfWidth = 25.0f;
    float startHalfHeight = 25.0f;
    float endHalfWidth = 25.0f;
    float endHalfHeight = 25.0f;
    std::int32_t additive = 0;
    char textureName[32] = {};
    // Sprite: rotation set 0-3; mesh: largest spin in half-turns a second.
    std::int32_t rotation = 1;
    std::int32_t meshFlag = 0;
    char meshName[32] = {};
    float meshScale = 1.0f;
    char childName[32] = {};
    std::int32_t childFlag = 0;
    float childRate = 0.0f;
    float emitterVelocity[3] = {0.0f, 0.0f, 0.0f};  // read from version 4
    float emitterGravity = 0.0f;  // read from version 4
    std::uint32_t middleColour = 0xFF00FF00;  // read from version 5
};

// The id comes first so that a bare key finds an entry in the id map.
struct ParticleDefinitionKey {
    std::uint32_t id = 0;
};

struct ParticleDefinitionEntry : ParticleDefinitionKey {
    char name[36] = {};  // with ".dpp"
    ParticleDefinition definition;
};

// Mesh systems exist from version 3 on.
bool ParticleIsMeshDefinition(const ParticleDefinition& d);
// Emitter motion is read from version 4 on; below it, all 0.
void ParticleEmitterMotion(const ParticleDefinition& d, float velocity[3], float* gravity);
// Below version 5 the channel-wise (a + b) >> 1 of start and end colours.
std::uint32_t ParticleMiddleColour(const ParticleDefinition& d);
// The rotation set of a sprite system: 0 or less is set 0 (no spin).
int ParticleSpriteRotationSet(const ParticleDefinition& d);
// The most particles a sprite system draws: the GS tag that sends them
// counts four vertices a particle in its 15-bit loop count.
constexpr std::int32_t kMaxSpriteParticles = 0x7FFF / 4;
// Sprite particles: truncate(rate x T x 60), T the duration or, for a
// continuous system, the lifetime; 0 when the rate is 0 or less, and at
// most kMaxSpriteParticles.
std::int32_t ParticleSpriteCount(const ParticleDefinition& d);
// Seconds between two births, 1 / (rate x 60); 0 when the rate is 0 or less.
float ParticleSpriteSpacing(const ParticleDefinition& d);
// The age past which a finite sprite system ends (duration + lifetime +
// 0.1 s); a negative value for a continuous one, which never ends by itself.
float ParticleSpriteEndAge(const ParticleDefinition& d);

// Reads a block into entries, in block order. False (nothing kept) when the
// index does not fit; an entry whose definition lies outside the block or
// whose rate, duration or lifetime is negative or not finite is left out
// with a log line. Names end at their last byte; a sprite rotation above 3
// is taken as 3.
bool ParseParticleDefinitionBlock(const std::uint8_t* data, std::size_t size,
                                  std::vector<ParticleDefinitionEntry>& out);

// Module state, made at the start of a game and dropped at its end.
void ParticleDefinitionsInit();
void ParticleDefinitionsShutdown();
// Runs before a second block or dictionary replaces the first (the
// particle systems that borrow the old definitions stop). None by default.
void SetParticleDefinitionsReplaceHook(void (*hook)());

// The level's block: replaces what was there, binds the textures when the
// dictionary is there and fills the id map. False when the block is refused.
bool ReadParticleDefinitions(const std::uint8_t* data, std::size_t size);
// Takes ownership of the dictionary (none clears it), gives its textures
// the linear filter and binds the definitions already read.
void SetParticleTexDictionary(RwTexDictionary* dictionary);
// Kind 12: the dictionary chunk of the stream.
void ReadParticleTexDictionary(RwStream* stream);
RwTexDictionary* ParticleTexDictionary();
// Empties the id map and drops the definitions and the dictionary.
void FreeParticleDefinitions();

bool ParticleDefinitionsPresent();
const std::vector<ParticleDefinitionEntry>& ParticleDefinitionEntries();
// By id through the id map; none without a block or for an unknown id.
const ParticleDefinition* FindParticleDefinition(std::uint32_t id);
// The name with ".dpp", case-insensitively, first in block order; a name
// too long for an index entry finds nothing.
const ParticleDefinition* FindParticleDefinitionByName(const char* name);

// The level owes one load part for the particles: reported once both the
// block and the dictionary are there, or by ReportOwedParticleLoadPart once
// the level's files are read (with a log line naming what is missing).
bool ParticleLoadPartReported();
void ReportOwedParticleLoadPart();
