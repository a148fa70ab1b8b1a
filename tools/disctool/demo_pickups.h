#pragma once
// The demo level's pickups: two pickup assets (a box of grenades and the
// rifle a dead rifleman drops), the behaviour that sizes the grenades, the
// selector that asks for both, and a pickup trigger on the floor ahead of
// the crate, where the pad script's walk ends, whose script makes its
// pickup once the spawn pools are on.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

constexpr int kDemoGrenadePickupType = 88;  // item 10, weapon 19
constexpr int kDemoGrenadePickupCount = 2;
// Where the grenades lie (the trigger's position; the pickup rests 1 lower).
constexpr float kDemoGrenadePickupAt[3] = {530.0f, 1.0f, 200.0f};
constexpr const char* kDemoGrenadePickupKey = "Demo+Pickups+Grenades";
// The in-game text a taken box of grenades writes to the console, and the
// shell settings' attribute that names it (text entry 25, the grenades').
constexpr const char* kDemoGrenadePickupTextKey = "Demo+Texts+Pickups+Grenades";
constexpr const char* kDemoGrenadePickupText = "Picked up grenades";
constexpr std::uint32_t kDemoGrenadePickupTextAttribute = 144;
constexpr const char* kDemoRiflePickupKey = "Demo+Pickups+Rifle";

// The level script image's native and message lines the pickup trigger's
// script calls, after the soldiers' (native 17, message 11).
std::string DemoPickupImageLines();
// The pickup assets with their models, and the trigger's script.
// With matchRifle also the pickup of the match's rifle (type 2), which a
// dead player of the match drops.
void AddDemoPickupRecords(CommandStreamWriter& w, bool matchRifle = false);
// The selector, the behaviour and the trigger (instance ids 0xA0 to 0xA2),
// the grenades lying at `at`.
void AddDemoPickupObjects(CommandStreamWriter& w, bool matchRifle = false, const float* at = kDemoGrenadePickupAt);
