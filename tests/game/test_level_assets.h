#pragma once
// Level data a composition test hands the running game itself: assembled
// script code, database records delivered as the level loader delivers
// them, box models and characters by key, path graphs and box worlds.

#include "animwriter/anim_bank_writer.h"
#include "god/god_id.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>
#include <string>
#include <vector>

// The assembled bytes; a source that does not assemble fails the test.
std::vector<std::uint8_t> AssembleTestScript(const char* source);
// Reads the records into the database as a level file would bring them.
void DeliverTestRecords(const GodRecordTree& tree);
// Requests the script class of the key and delivers it, assembled from the
// source (a "blob class" of the script assembler).
GodID LoadTestScriptClass(const char* key, const char* source);
// Requests and delivers a box model of the half size and texture; the test
// fails when the database holds no clump for it.
GodID LoadTestBoxModel(const std::string& key, float half, const char* texture);
// Requests and delivers a character definition of box body and head models
// (and a hat model of the key when given) and the side value.
GodID LoadTestCharacter(const std::string& key, std::uint32_t kind, const char* hatKey = nullptr);
// Requests and delivers a character whose body stands on the root-motion
// node, so that its animations pose it and their root motion moves it, with
// a box head and the side value.
GodID LoadTestSkeletonCharacter(const std::string& key, std::uint32_t kind);
// The bank of the clips in animation bank slot 0, loaded as the level's
// pack loads it; false when it does not read.
bool LoadTestAnimBank(const animwriter::Bank& bank);
// The key the game finds a loaded clip by (its capitals' hash), 0 when no
// loaded bank holds it.
std::uint32_t TestClipKey(const char* name);
// Requests the performance definition of the key and delivers it,
// assembled from the source (a "blob performance" of the script assembler).
GodID LoadTestPerformance(const char* key, const std::string& source);
// Loads the path graph of the text (the path graph tool's form) as the
// level's; false when it does not parse or load.
bool LoadTestPathGraph(const std::string& text);
// A collision world of one box of surface 0 (it blocks sight), or none
// when it does not read; the caller destroys it.
struct RpWorld;
RpWorld* MakeTestBoxWorld(const RwV3d& min, const RwV3d& max);
