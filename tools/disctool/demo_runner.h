#pragma once
// The demo level's runner: a blue soldier of the player's side that comes
// into the middle section 27.2 seconds in, beside the officer, and walks
// along the far wall to a cover point before its right pillar, carried by
// its walking animation as its AI follows the path there (prints 160 as it
// sets off, 161 at its end, some 50 short of the point, where a path
// ends); there it stands, and two and a half seconds on takes the officer
// for its target and, once its AI sees him, fires at him (162) for half a
// second (163).

#include "animwriter/anim_bank_writer.h"
#include "cmdstream/command_stream_writer.h"
#include "godwriter/god_writer.h"

#include <string>
#include <vector>

// Where the runner starts, and the cover point it walks to (a path node
// the level's graph names).
constexpr float kDemoRunnerAt[3] = {650.0f, 0.0f, 320.0f};
constexpr float kDemoRunnerCoverAt[3] = {760.0f, 0.0f, 320.0f};
constexpr const char* kDemoRunnerCoverKey = "MP_1+PathNodes+RunnerCover";
// Late enough that its walk crosses the demo player's view as he walks
// along the near edge toward the truck, after all of his shots.
constexpr float kDemoRunnerDelay = 27.2f;
// Its walk: 75 units a second.
constexpr const char* kDemoWalkClip = "MP_WALK";
constexpr float kDemoWalkSpeed = 75.0f;
constexpr const char* kDemoStandClip = "MP_STAND";
// The two performances: the walk, looped, and standing.
constexpr int kDemoWalkPerformance = 30;
constexpr int kDemoStandPerformance = 31;

// The image's lines of its messages and its native, after the walking
// mortar's message (74) and the gunner's natives (77).
std::string DemoRunnerImageLines();
// The walk and stand clips, into the level's bank.
void AddDemoRunnerClips(animwriter::Bank& bank);
// The walk and stand performances, for the level's performance record set.
std::vector<GodRecordTree> DemoRunnerPerformances();
// The classes (their scripts call the natives by the image's names).
void AddDemoRunnerRecords(CommandStreamWriter& w, const std::string& imageLines);
// The runner's soldier trigger (instance id 0x1F0).
void AddDemoRunnerObjects(CommandStreamWriter& w);
