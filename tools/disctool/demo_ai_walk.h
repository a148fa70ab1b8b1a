#pragma once
// The demo level's spline for the officer: from where it stands along the
// middle section, past the crate's far side. The officer's script gives it
// the spline, obstacle avoidance and the spline mode, and its controller
// turns it to the spline's path point.

#include "cmdstream/command_stream_writer.h"

constexpr const char* kDemoWalkSplineName = "Demo+Splines+OfficerWalk";

// The spline's named object.
void AddDemoAIWalkRecords(CommandStreamWriter& w);
// The spline's resource and level object (instance ids 0xC0 and 0xC1).
void AddDemoAIWalkObjects(CommandStreamWriter& w);
