#pragma once
// The demo level's puppet: a scripted character without AI, the rifleman's
// body, skinned head and hat on a character definition of no side, that
// walks back and forth along a path across the middle section, clear of
// the player's walks, the soldiers, the truck and the cover fight. Its
// trigger makes it a second into the level (prints 90); it turns at each
// end of its path, and its script prints 91 for each arrival.

#include "cmdstream/command_stream_writer.h"

#include <string>

constexpr const char* kDemoGimpKey = "Demo+Characters+Puppet";
constexpr const char* kDemoGimpPathName = "Objects+PuppetPath";
// The path's two ends, across the middle of the middle section.
constexpr float kDemoGimpPathFrom[3] = {610.0f, 0.0f, 230.0f};
constexpr float kDemoGimpPathTo[3] = {790.0f, 0.0f, 230.0f};
constexpr float kDemoGimpDueSeconds = 1.0f;
// The puppet's native and message, after the tank's (native 66,
// message 62).
constexpr int kDemoSetSplineGoodToGoNative = 67;
constexpr int kDemoGimpDueMessage = 63;

std::string DemoGimpImageLines();
// The character definition and the script, assembled against the image.
void AddDemoGimpRecords(CommandStreamWriter& w, const std::string& imageLines);
// The path (instance 0x1E0, its resource 0x1E7) and the puppet trigger
// (0x1E1).
void AddDemoGimpObjects(CommandStreamWriter& w);
