#pragma once
// The database suite's fixture: a fresh database per test, and streams
// written with the record writer delivered as the level data would.

#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "godwriter/god_records.h"

#include <gtest/gtest.h>

#include <vector>

class GodTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Reads every record group of the stream, as the game data command does.
// Answers how many groups ended well.
int Deliver(const GodBytes& stream);
int Deliver(const std::vector<GodRecordTree>& records);

// Counts the calls of a callback and what it was given.
struct CallbackLog {
    std::vector<int> order;  // the tags of the calls
    GodAsset* record = nullptr;
    bool foundLoaded = false;  // the record was loaded when the callback ran
};

struct CallbackArgs {
    CallbackLog* log;
    int tag;
    int result;
};

// user1: CallbackArgs.
int LoggingCallback(GodAsset* record, void* user1, void* user2);
