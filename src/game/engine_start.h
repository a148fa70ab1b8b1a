#pragma once
// Starting and stopping the graphics engine for the game: memory functions,
// the plug-in attach table, the video mode, and the services started with
// the engine (controller input, sound, file system, network front end).

#include <cstdint>

struct RwMemoryFunctions;

bool EngineStartup(unsigned width, unsigned height, unsigned depth, unsigned flags);
void EngineShutdown();
// Every attach of the 26-entry table, in order; a failure makes the result
// false but the later attaches still run.
bool AttachRwPlugins();
// Scores every mode of every subsystem and selects the best; an exclusive
// mode's size replaces the requested one. False when there is no mode.
bool ChooseVideoMode(unsigned* width, unsigned* height, unsigned depth, unsigned flags);
// The heap layer's raw entries as the engine's memory-function table.
const RwMemoryFunctions* HeapLayerRwMemoryFunctions();

// Number of entries of the attach table, and the id each entry stands for.
constexpr int kRwPluginAttachCount = 26;
std::uint32_t RwPluginAttachId(int entry);
