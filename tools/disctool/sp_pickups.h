#pragma once
// Level 38's pickup: the demo level's box of grenades, made by its pickup
// trigger through the spawn pools' special creation half a second in, on
// the floor ahead of the player's start where a walk ahead takes it; and a
// spawn-pool trigger that makes itself the pools' manager as the level
// starts (it pools no soldiers), which that creation needs.

#include "cmdstream/command_stream_writer.h"

#include <string>

// Where the grenades lie: straight ahead of the start.
constexpr float kSpGrenadePickupAt[3] = {80.0f, 1.0f, 150.0f};

// The pickup assets, the trigger's script and the pool trigger's, named by
// the level's image lines.
void AddSpPickupRecords(CommandStreamWriter& w, const std::string& imageLines);
// The pickup's selector, behaviour and trigger (instance ids 0xA0 to 0xA2)
// and the pool trigger (0xA9).
void AddSpPickupObjects(CommandStreamWriter& w);
