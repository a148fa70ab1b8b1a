#pragma once
// Level data a composition test hands the running game itself: assembled
// script code, database records delivered as the level loader delivers
// them, and box models by key.

#include "god/god_id.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <string>
#include <vector>

// The assembled bytes; a source that does not assemble fails the test.
std::vector<std::uint8_t> AssembleTestScript(const char* source);
// Reads the records into the database as a level file would bring them.
void DeliverTestRecords(const GodRecordTree& tree);
// Requests and delivers a box model of the half size and texture; the test
// fails when the database holds no clump for it.
GodID LoadTestBoxModel(const std::string& key, float half, const char* texture);
