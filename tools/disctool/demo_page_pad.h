#pragma once
// The start of the demo pad script, for the front end's demo page before the
// game: down to "Options", back up to "Play", and "Play" selected. The page
// ends at the frame that reads the select's release, so the level's steps
// come that many frames later in the script than they would without it.

#include <cstdint>
#include <string>

// Pad frames of the page's presses (its first frame is the script's 0);
// each is held a few frames.
constexpr std::uint32_t kDemoPageDown = 30;
constexpr std::uint32_t kDemoPageUp = 60;
constexpr std::uint32_t kDemoPageSelect = 91;
constexpr std::uint32_t kDemoPageHeld = 6;
// The frames the page runs. A menu input holds only for the frame of its
// press, so the page reads the select's release one frame later, clicks
// "Play" and ends with that frame. They are a multiple of three: the
// millisecond clock steps 16, 17, 17 ms a frame, and so the level's frames
// see the steps they would without the page.
constexpr std::uint32_t kDemoPageFrames = kDemoPageSelect + 2;
static_assert(kDemoPageFrames % 3 == 0);

std::string DemoPagePadScript();
