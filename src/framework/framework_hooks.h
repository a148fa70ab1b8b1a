#pragma once
// What the framework asks of the game above it: the loading bar, the module
// lists that the reset command runs, the sound of slow motion, the world's
// player table that the sections' hooks clear, the world's animation banks
// that game data delivers, the world's lighting zones, and the world's clump
// and weapon banks (their share of the level memory, their game data and
// the default clump bank of the checkpoint), and the AI's path graph. The
// game installs them at start-up; a hook left out does nothing.

#include "god/god_id.h"

#include <cstdint>

struct RpWorld;
struct RwStream;
struct RwTexture;

struct FrameworkHooks {
    // The display manager's loading bar, one step of a kind.
    void (*loadingStep)(int kind) = nullptr;
    // The start and shutdown lists (the reset command runs them while a
    // level runs).
    int (*startList)() = nullptr;
    void (*shutdownList)() = nullptr;
    // The clock's slow motion begins (true) or ends (false).
    void (*slowMotionSound)(bool starting) = nullptr;
    // Entries 0 to 3 of the level's player table are cleared.
    void (*clearLevelPlayers)() = nullptr;
    // Parses an animation bank from the stream into the bank slot; false
    // when the bank does not parse or fit, or there is no such slot.
    bool (*animBankParseIntoSlot)(RwStream* stream, int slot, GodID bankId) = nullptr;
    // The zone record of the level record stream (the stream stands at its
    // payload), and a section's collision world placed in or taken out of
    // its slot (the zones list themselves in its sectors, or leave them).
    void (*readZones)(RwStream* stream) = nullptr;
    void (*collisionWorldAdded)(RpWorld* world) = nullptr;
    void (*collisionWorldRemoved)(RpWorld* world) = nullptr;
    // A clump bank, or a weapon bank into its slot, read from game data
    // (the stream holds the bank's bytes).
    void (*readClumpBank)(RwStream* stream, int bank) = nullptr;
    void (*readWeaponBank)(RwStream* stream, int slot, int bank) = nullptr;
    // The bank windows' share of the level memory block, in console bytes
    // (the clump bank window, then the three weapon bank windows), and where
    // that share starts (none when the block is freed).
    std::uint32_t (*bankMemoryBytes)() = nullptr;
    void (*setBankMemory)(std::uint8_t* start) = nullptr;
    // The level's default clump bank (-1 none), kept by the checkpoint.
    int (*defaultClumpBank)() = nullptr;
    void (*setDefaultClumpBank)(int bank) = nullptr;
    // The AI's path graph block from a kind-13 game data record (the stream
    // holds the record's body); false when the block was refused.
    bool (*readPathGraph)(RwStream* stream) = nullptr;
    // The renderer's level records: the visibility table (record 7; the
    // stream holds its size bytes) and the hook after it, the clone clump
    // (record 15); and every texture the level's dictionary loader loads.
    void (*readVisibilityTable)(RwStream* stream, std::uint32_t size) = nullptr;
    void (*readVisibilityEnd)() = nullptr;
    void (*readCloneClump)(RwStream* stream) = nullptr;
    // The particle mesh models (game data kind 26).
    void (*readParticleMeshes)(RwStream* stream) = nullptr;
    // The particle definition block (kind 11, its whole body) and the
    // particle texture dictionary (kind 12).
    void (*readParticleDefinitions)(const std::uint8_t* bytes, std::uint32_t size) = nullptr;
    void (*readParticleTexDictionary)(RwStream* stream) = nullptr;
    // After the level's files are read: the particles report the load part
    // they still owe. Without it the part is taken at once.
    void (*reportOwedParticleLoadPart)() = nullptr;
    // At the level's preload: the surface-impact tables are asked for, to
    // fill the particles' impact rows as they arrive.
    void (*bindParticleSurfaceEvents)() = nullptr;
    // At the level's preload: the in-game menus' texts are asked for, so
    // that they load with the level.
    void (*bindMenuTexts)() = nullptr;
    void (*levelTextureLoaded)(RwTexture* texture) = nullptr;
};

void SetFrameworkHooks(const FrameworkHooks& hooks);
const FrameworkHooks& GetFrameworkHooks();
