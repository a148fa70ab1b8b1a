#pragma once
// The demo level's cover fight on the far section: two soldiers of the
// other side take the player as their target and search cover against it;
// one takes the point by the far pillar and hears that it has arrived, the
// other finds a friend standing on its way to the point by the far crate
// and is told its path is blocked, while the friend is asked to move.

#include "cmdstream/command_stream_writer.h"

#include <string>

// Where the three soldiers stand: by the step before the pillar's cover
// point, within arm's reach of the point (the demo's soldiers turn but
// play no walking animation: its walk there is the last step its path
// takes),
// and the second with the friend between it and its point.
constexpr float kDemoCovermanAt[3] = {1140.0f, 0.0f, 335.0f};
constexpr float kDemoWalkerAt[3] = {1050.0f, 0.0f, 220.0f};
constexpr float kDemoBlockerAt[3] = {1110.0f, 0.0f, 140.0f};
// Seconds into the level the soldiers come, once the floors are in.
constexpr float kDemoCoverFightDelay = 2.0f;

// The level script image's native and message lines the fight's scripts
// call (natives 28 to 34 and 43 to 44, messages 25 to 29 and 38 to 42).
std::string DemoCoverFightImageLines();
// The scripts, into the database command stream.
void AddDemoCoverFightRecords(CommandStreamWriter& w);
// The three soldier triggers (instance ids 0x110 to 0x112).
void AddDemoCoverFightObjects(CommandStreamWriter& w);
