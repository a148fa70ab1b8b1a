#pragma once
// The demo level's in-game menu texts: the 42 "ZEB_InGameText+Event_"
// text assets that the pause, options, restart, quit and no-controller
// pages show and the level requests as it loads, in our own words.

#include "cmdstream/command_stream_writer.h"

constexpr int kDemoMenuTextCount = 42;
// Key suffix n (after "ZEB_InGameText+Event_") and its English text.
const char* DemoMenuTextKey(int n);
const char* DemoMenuText(int n);
void AddDemoMenuTextRecords(CommandStreamWriter& w);
