#pragma once
// Level 38's two scene walkers: figures of the player's side on the
// root-motion node, out of his view at his left, both facing along +x,
// whose scene value finds the walk (the runner's looped performance) in
// the level's scene map. As each appears it plays its scene: the first
// without a place ("PlayCurrentScene"), the second at a named point, a
// trigger 60 to the side of its feet facing along +x as well
// ("PlayCurrentSceneAtNamedPoint": its walk is aligned to the point). Two
// seconds on, each prints its mark (130 the first, 131 the second), how
// far it stands from where it appeared and from the point, and stops.

#include "cmdstream/command_stream_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSpSceneWalkerPrint = 130;
struct SpSceneWalker {
    const char* name;
    const char* classKey;
    std::array<float, 3> at;
};
constexpr const char* kSpSceneValueKey = "Sp+Scenes+WalkValue";
constexpr SpSceneWalker kSpSceneWalkers[2] = {
    {"Stayer", "Scripts+ClassList+SpSceneStayer+Filename", {200.0f, 0.0f, 30.0f}},
    {"Placed", "Scripts+ClassList+SpScenePlaced+Filename", {150.0f, 0.0f, 70.0f}},
};
constexpr float kSpScenePointAt[3] = {150.0f, 0.0f, 130.0f};
// Both face along +x: its placement rows (right, up, at, position).
std::array<float, 12> SpSceneWalkerPlacement(const SpSceneWalker& walker);

// The scene map: value 7 plays the walk.
std::vector<std::uint8_t> SpSceneMap();
// The walkers' classes, their scene value and the named point's record.
void AddSpSceneRecords(CommandStreamWriter& w, const std::string& imageLines);
// The named point (instance id 0xAA).
void AddSpScenePoint(CommandStreamWriter& w);
