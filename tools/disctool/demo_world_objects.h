#pragma once
// The demo level's world objects: a dog of the player's side in a corner of
// the first section, a crate in the line of the pad run's last burst that
// breaks into its wreck when shot, an ambient and a directional light, the
// render settings' fog with a fog trigger that closes it in as the player
// walks to the mounted gun, and the script class with which these triggers
// (and the particle trigger) ask for their entity once the level's models
// are in.

#include "cmdstream/command_stream_writer.h"

#include <string>

// The trigger class's key (the particle trigger's script too).
constexpr const char* kDemoWorldObjectClassKey = "Scripts+ClassList+DemoWorldObject+Filename";
// Its native and messages, after the highest of the other demo modules.
constexpr int kDemoSwapToDestroyedNative = 61;
constexpr int kDemoWorldObjectDueMessage = 57;
constexpr int kDemoWorldObjectGreetingMessage = 58;
// The crate's place: where the last burst of the pad run meets the wall.
constexpr float kDemoCrateAt[3] = {236.0f, 0.0f, 177.0f};
constexpr float kDemoDogAt[3] = {60.0f, 0.0f, 60.0f};

// The image's lines of the native and the message.
std::string DemoWorldObjectImageLines();
// The script class, the crate's and the dog's models.
void AddDemoWorldObjectRecords(CommandStreamWriter& w);
// The objects, instance ids 0x1C0 to 0x1C6.
void AddDemoWorldObjects(CommandStreamWriter& w);
