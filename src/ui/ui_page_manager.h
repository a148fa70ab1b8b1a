#pragma once
// The one page the front end shows, and one complete UI frame of it: the
// network session runs such frames itself to keep the screen alive while a
// blocking call waits. Frames only animate: no input is read here.

#include <cstdint>

class cWidget;
struct RwCamera;

namespace cUiPageManager {

// Longest frame time handed to a page: a clock that reads backwards must
// not become a jump of days.
constexpr float kMaxFrameSeconds = 1.0f;

cWidget* getCurrentPage();
// Also restarts the frame clock.
void setCurrentPage(cWidget* page);
// present 0 draws into the current target without clearing or showing.
void runFrame(RwCamera* camera, int present);
// 1 while a frame runs.
std::int32_t isBusy();
// The frame time the last runFrame passed (tests, the demo's log).
float lastFrameSeconds();
// Where the frame clock reads its milliseconds: ReadClock unless a
// caller gives its own (the demo page, tests); none puts ReadClock back.
using ClockReader = std::uint32_t (*)();
void setClockReader(ClockReader reader);

}  // namespace cUiPageManager
