#pragma once
// Applies the host options to the platform stand-ins before the console
// program starts.

#include "programs/common/host_options.h"

// Returns false with a message when a setting cannot be applied.
bool ApplyHostOptions(const HostOptions& options, std::string& error);
// Runs `quit` once the running game has run `frames` frames (whether or not
// they were drawn: a level still starting counts too).
void SetHostFrameLimit(long frames, void (*quit)());
// Frames the program runs outside the level's frame (the front end's pages)
// that count toward the limit too; none by default.
using HostFrameCounter = long (*)();
void SetHostExtraFrameCounter(HostFrameCounter counter);
// Called with every frame from the level's first frame of play on (0),
// paused ones too; none by default.
using HostFrameWatcher = void (*)(long frame);
void SetHostFrameWatcher(HostFrameWatcher watcher);
