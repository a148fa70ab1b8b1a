#pragma once
// What the proximity system asks of the level's triggers, whose classes live
// above the world: a trigger's type, flags, message table, slot and volume,
// its own enter, leave and use notices, its camera tests and the reactions
// of its class; and of the player, its confined-area number. The area that
// owns triggers installs them at start-up; a service left out answers none
// (type 0, no flags, no table, slot -1, no volume) or does nothing.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

class GameEntity;
class Trigger;
struct ProximityMessageTable;
struct TriggerVolume;

struct ProximityTriggerServices {
    int (*triggerType)(const Trigger* trigger) = nullptr;
    std::uint64_t (*flags)(const Trigger* trigger) = nullptr;
    const ProximityMessageTable* (*messageTable)(const Trigger* trigger) = nullptr;
    // The slot the trigger stored from ProximityTriggerRegister.
    int (*proximitySlot)(const Trigger* trigger) = nullptr;
    const TriggerVolume* (*volume)(const Trigger* trigger) = nullptr;
    // A type-specific word: a section trigger's four section ids (0-3) and
    // slot number (4); a confined-area trigger's area number plus one (0);
    // a play-sound trigger's any-entity word (0).
    std::int32_t (*typeWord)(const Trigger* trigger, int index) = nullptr;

    // Post the message lists the entity's class picks.
    void (*onEnter)(Trigger* trigger, GameEntity* entity) = nullptr;
    void (*onLeave)(Trigger* trigger, GameEntity* entity) = nullptr;
    void (*onProximityEvent)(Trigger* trigger, GameEntity* entity) = nullptr;
    // Non-zero when the camera (its modelling matrix) passes the test.
    int (*testCameraFacing)(Trigger* trigger, const RwMatrix* camera) = nullptr;
    int (*testCameraPosition)(Trigger* trigger, const RwMatrix* camera) = nullptr;
    // The stream, anim-pack and sound triggers' reaction to an entry.
    void (*onTriggered)(Trigger* trigger) = nullptr;
    // The class's own enter and leave reactions (sound banks, add task,
    // vehicle enter/exit, stream clumps, ladders, pulse zones, end of
    // level, fog, PAS); the proximity system has already applied the
    // player-only rule of the type.
    void (*classEnter)(Trigger* trigger, GameEntity* entity) = nullptr;
    void (*classLeave)(Trigger* trigger, GameEntity* entity) = nullptr;

    // The level's section-selection flag (explicit slots for section triggers).
    int (*sectionFlag)() = nullptr;
    // The player's confined-area number.
    void (*setConfinedArea)(GameEntity* player, int value) = nullptr;
};

void SetProximityTriggerServices(const ProximityTriggerServices& services);
const ProximityTriggerServices& GetProximityTriggerServices();

// Trigger flag bits the proximity system reads.
constexpr std::uint64_t kTriggerFlagVolumeActive = 0x1;
constexpr std::uint64_t kTriggerFlagChecksOff = 0x8;
constexpr std::uint64_t kTriggerFlagCameraFacing = 0x80;
constexpr std::uint64_t kTriggerFlagCameraPosition = 0x1000;
constexpr std::uint64_t kTriggerFlagMoved = 0x8000;

// Trigger types with a reaction of their own.
enum ProximityTriggerType : int {
    eTriggerTypeSection = 4,
    eTriggerTypeConfinedArea = 9,
    eTriggerTypeSoundBank = 10,
    eTriggerTypeCustom = 11,
    eTriggerTypeStream = 12,
    eTriggerTypePlaySound = 13,
    eTriggerTypeStreamVolume = 14,
    eTriggerTypeStopSoundStream = 15,
    eTriggerTypeAnimPack = 16,
    eTriggerTypeAddTask = 23,
    eTriggerTypeVehicleEnterExit = 26,
    eTriggerTypeStreamClump = 28,
    eTriggerTypeLadder = 32,
    eTriggerTypePulseZone = 34,
    eTriggerTypeEndLevel = 36,
    eTriggerTypeFog = 38,
    eTriggerTypePAS = 39,
};
