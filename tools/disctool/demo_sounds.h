#pragma once
// The demo level's sound: bank 1 (a 440 Hz loop, and the player rifle's
// shot, a short 220 Hz tone that the AI hears as a noise of radius 2000)
// that its sound bank selector loads into slot 0, starting the loop as
// global loop 0; the global sounds object that gives the global voices two
// voices a category and the player one for its shot, and switches the
// stream trace on; the stream locate table and the container PS2_1m1.rws
// whose stream 0001 is an 880 Hz tone.

#include "cmdstream/command_stream_writer.h"
#include "disctool/demo_level.h"
#include "god/god_id.h"

#include <vector>

constexpr GodID kDemoSoundBankId{0xB0, 1};
constexpr int kDemoSoundBank = 1;
constexpr const char* kDemoLoopAliasKey = "Demo+Sounds+Hum";
constexpr double kDemoLoopHz = 440.0;
constexpr const char* kDemoShotAliasKey = "Demo+Sounds+RifleShot";
constexpr double kDemoShotHz = 220.0;
// The shot's noise radius in hundreds of units.
constexpr int kDemoShotNoiseRange = 20;
constexpr int kDemoStream = 1;
constexpr double kDemoStreamHz = 880.0;
// The stream alias of stream 0001 on channel 0, which the level's script primes.
constexpr GodID kDemoStreamAliasId{0x53545231, 1};

// The level objects, into LEVEL.DFF.
void AddDemoSoundObjects(CommandStreamWriter& w);
// The game data set of stream aliases (kind 25) with the demo's one.
std::vector<std::uint8_t> DemoStreamAliasSet();
// The bank's files, the locate table and the container.
void AddDemoSoundFiles(std::vector<DemoLevelFile>& files);
// The front end's bank 40 (the disc's, not the level's): a short tone for
// each of its three menu sound aliases.
void AddFrontEndSoundFiles(std::vector<DemoLevelFile>& files);
