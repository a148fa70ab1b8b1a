#pragma once
// The demo level's moving scenery: a lift that rides a back-and-forth path
// above the middle section's far wall, and a flock of birds gliding back
// and forth over the walls. Both triggers run one class: the lift's trigger
// makes its mechanism half a second in (prints 80), the mechanism prints 81
// at each end of its path, and the birds' trigger releases a bird every
// 0.3 seconds until twelve are out (prints 82).

#include <string>

class CommandStreamWriter;

// The messages of the level's script image its class handles, after the
// flak gun's (message 51): the mechanism's arrival and the class's timer.
constexpr int kDemoSceneryArrivedMessage = 52;
constexpr int kDemoSceneryDueMessage = 53;
constexpr int kDemoSceneryBirds = 12;
constexpr const char* kDemoLiftModelKey = "Demo+Scenery+Lift";
constexpr const char* kDemoBirdModelKey = "Demo+Scenery+Bird";
constexpr const char* kDemoLiftPathName = "Demo+Scenery+LiftPath";
constexpr const char* kDemoBirdPathName = "Demo+Scenery+BirdPath";

std::string DemoSceneryImageLines();
// The two models, the paths' names and the class, which calls the image's
// natives by name.
void AddDemoSceneryRecords(CommandStreamWriter& w, const std::string& imageLines);
// The two paths and the two triggers (instance ids 0x1D0 to 0x1D3).
void AddDemoSceneryObjects(CommandStreamWriter& w);
