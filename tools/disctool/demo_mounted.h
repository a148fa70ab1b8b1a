#pragma once
// The demo level's mounted machine gun: its model (a mount, a turning
// "weapon" part with a shield, the 'ATMT' and 'MONA' use points), the kind
// asset that names the model, the behaviour that tunes kind 1, the selector
// that asks for the kind, and a mounted-weapon trigger where the pad
// script's throw ends, whose script makes the gun once the level runs and
// prints as the player takes it (70 made, 71 taken, 72 left).

#include "bankwriter/model_writer.h"
#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

constexpr int kDemoMountedKind = 1;
// Where the gun stands (the trigger's position: the mount's foot), in the
// near section by the far wall, past where the pad script's throw ends and
// out of the player's reach until then; it faces the near edge (-z), its
// user standing on the wall's side.
constexpr float kDemoMountedAt[3] = {150.0f, 0.0f, 300.0f};
constexpr float kDemoMountedYaw = 180.0f;
constexpr const char* kDemoMountedKindKey = "Demo+Mounted+Kind";
constexpr const char* kDemoMountedModelKey = "Demo+Mounted+Gun";
// The native and messages its trigger's script uses, after the mission's
// (native 41, message 34): CreateMyChild 42, messages 35 to 37. The truck's
// trigger calls the same native.
constexpr int kDemoCreateMyChildNative = 42;

// The level script image's native and message lines of the gun's trigger.
std::string DemoMountedImageLines();
// The gun's model.
bankwriter::ModelDesc DemoMountedGunModel();
// The kind asset with its model, and the trigger's script.
void AddDemoMountedRecords(CommandStreamWriter& w);
// The selector, the behaviour and the trigger (instance ids 0x170 to 0x172).
void AddDemoMountedObjects(CommandStreamWriter& w);
// The same with the gun's foot elsewhere (facing the same way).
void AddDemoMountedObjectsAt(CommandStreamWriter& w, const float at[3]);
