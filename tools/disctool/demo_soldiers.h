#pragma once
// The demo level's soldiers: two character definitions (a rifleman of side
// 1 with a hat and a skinned head, an officer of side 2 who keeps the fixed
// pace of our table), a soldier trigger for each, standing in the player's
// view, and a spawn-pool trigger. The
// triggers' scripts enrol them in the pools and make the pool trigger the
// manager, on once the level's floors are in; the rifleman's script lets
// each of its soldiers fall a second after it appears, so that its weapon
// drops and the pool makes the next.

#include "cmdstream/command_stream_writer.h"

#include <string>

constexpr const char* kDemoRiflemanKey = "Demo+Characters+Rifleman";
// Row 0 of the fixed-speed table.
constexpr const char* kDemoOfficerKey = "Characters+Officer+Colonel";
// Row 6 of the hat table: the hat sits on 'HT07'.
constexpr const char* kDemoHatKey = "Characters+Hats+HT07";
// A figure of side 1 whose body stands on the root-motion node, so that its
// walking animation carries it.
constexpr const char* kDemoWalkingFigureKey = "Demo+Characters+Walker";
// The officer's name in the level, for the scripts that look him up.
constexpr const char* kDemoOfficerNameKey = "MP_1+Objects+Officer";

// The level script image's natives and messages the soldiers' scripts
// call, from index 7 on, in the image's own text form.
std::string DemoSoldierImageLines();
// The character definitions with their models, the officer's name, and
// the scripts.
void AddDemoSoldierRecords(CommandStreamWriter& w);
// The figures' shared body model alone, for a level whose soldiers are all
// officers: the rifleman's record, which carries it, is then never asked
// for.
void AddDemoSoldierBodyRecords(CommandStreamWriter& w);
// The soldier triggers and the pool trigger (instance ids 0x70 to 0x72).
void AddDemoSoldierObjects(CommandStreamWriter& w);
