#pragma once
// Sprite particles: a system keeps no particles. Each frame its parameter
// block goes to VU1 with the emitter matrix and a rotation set, and the
// sprite program there works every particle out in closed form from the
// system's age, culls it against the guard band, projects its corners and
// kicks textured quads to the GS, 34 a buffer, two buffers in turn.
//
// VU1 data memory (quadwords): 0-3 view, 4-7 projection, 8-11 clip, 12-15
// the emitter, 16-47 the rotation set, 48-61 the parameters, 62-69 the
// corner table, 70-197 the random table, 199 and 612 the two output
// buffers' GIF tags, each followed by 136 vertices of three quadwords.
// The program itself is host code; each sprite pass loads its 290 words
// into VU1 micro memory (256 at 0, 34 at 256) by MPG, and a start at 0
// runs it only while they are there.

#include <cstdint>

struct ParticleDefinition;
struct ParticleSystem;
struct RwCamera;
struct RwMatrix;

struct SpriteSystemParams {
    std::int32_t count;  // the draw count when sent
    std::int32_t unused[3];
    float emitterVelocity[4];  // emitter space
    float emitterGravity[4];   // (0, -g, 0)
    float baseVelocity[4];     // w: 1 when the system loops
    float acceleration[4];     // emitter space
    float velocityRange[4];
    float extents[4];          // w: the tint option
    float drawTime;            // the age before the last update step
    float spacing;
    float lifetime;
    std::int32_t randomStart;  // 0-127
    float startHalfExtents[4];
    float endHalfExtents[4];
    std::int32_t startColour[4];  // R, G, B, A
    std::int32_t middleColour[4];
    std::int32_t endColour[4];
    std::uint64_t gifTag[2];
};
static_assert(sizeof(SpriteSystemParams) == 224, "the parameter block is fourteen quadwords");

constexpr std::uint32_t kVu1SpriteView = 0;
constexpr std::uint32_t kVu1SpriteProjection = 4;
constexpr std::uint32_t kVu1SpriteClip = 8;
constexpr std::uint32_t kVu1SpriteEmitter = 12;
constexpr std::uint32_t kVu1SpriteRotations = 16;
constexpr std::uint32_t kVu1SpriteParams = 48;
constexpr std::uint32_t kVu1SpriteCorners = 62;
constexpr std::uint32_t kVu1SpriteRandom = 70;
constexpr std::uint32_t kVu1SpriteBufferA = 199;
constexpr std::uint32_t kVu1SpriteBufferB = 612;
constexpr int kSpriteBufferParticles = 34;

// The rotation sets (identity) and the random table, once at module start.
void InitParticleTables();
// Sets 1-3 turn a step, once an update.
void RotateParticleRotationSets();
// Matrix k (0-7) of set s (0-3): rows right, up, at, position.
const float (*ParticleRotationMatrix(int set, int k))[4];
const float* ParticleRandomTable();  // 512 floats in [-0.5, 0.5)

// From the definition, the spawn matrix and the tint option.
void BuildSpriteSystemParams(SpriteSystemParams* params, const RwMatrix* matrix, const ParticleDefinition* d,
                             int tint);
void SetSystemEmitterVelocity(SpriteSystemParams* params, const float velocity[3]);
void SetSystemEmitterGravity(SpriteSystemParams* params, const float gravity[3]);

// The draw count: count x s, s = 1 - z / (2 x far clip) held to [0, 1]
// (1 when z is past the far clip or the far clip is 0 or less).
std::int32_t SpriteDrawCount(std::int32_t count, float emitterZ, float farClip);
// The three colours as sent: R, G, B times the tint / 256 when tinted.
void TintSpriteColours(const SpriteSystemParams& params, const std::uint8_t tint[3], std::int32_t out[3][4]);

// Once a sprite pass, before the first system: projection and the shared
// tables to VU1. False when the packet cannot be opened.
bool BeginSpriteParticleFrame(RwCamera* camera);
// One system: its packet, then the program. False when not sent.
bool DrawSpriteSystem(const SpriteSystemParams* params, const ParticleSystem* system, const ParticleDefinition* d);

// One particle as the program works it out, in emitter space: false when
// it is dead (past its life and not looping) or faded (alpha 4 or less).
// `age` is its age since its first birth (draw time - i x spacing).
struct SpriteParticle {
    float tau;  // age in its current life
    float u;    // tau / lifetime
    float colour[4];  // R, G, B, A before truncation
    float position[3];
    float halfExtents[2];
};
bool EvaluateSpriteParticle(const SpriteSystemParams& params, const float* random, int i, float age,
                            SpriteParticle* out);
// The indices the program evaluates: particle 0, then on while the next is
// born (draw time - (i + 1) x spacing > 0), below the draw count.
int SpriteParticlesEvaluated(const SpriteSystemParams& params);

// The sprite program on the data in VU1 memory (what the packet's program
// start runs).
void RunSpriteParticleProgram();
// The program's words as the pass loads them into micro memory.
constexpr int kSpriteProgramInstructions = 290;
std::uint64_t SpriteProgramInstruction(int i);

struct SpriteProgramStats {
    int runs;
    int particles;  // evaluated
    int quads;      // sent to the GS
    int kicks;      // GS transfers
    int absent;     // starts that found no sprite program in micro memory
};
const SpriteProgramStats& GetSpriteProgramStats();
void ResetSpriteProgramStats();
