#pragma once
// The demo level's animation objects: animated background triggers that
// place the performer (a crate bowing between two performances) and a
// crate riding a ping-pong spline along the middle section's near edge,
// below the shots and out of everyone's way, whose
// script lays a dust trail from its attach point PTa1 every 10 units it
// moves; a task trigger around the officer's place that hands him a task
// whose script activates the mission's second objective; and a pack
// trigger where the pad script reaches the mounted gun, which swaps a
// second animation pack into slot 1.

#include "animwriter/anim_bank_writer.h"
#include "cmdstream/command_stream_writer.h"

#include <string>

// The natives and messages of the image after the alarm's (native 44,
// message 42): SetPerformanceID 45, SetTriggerCollision 46 (the officer
// takes part in trigger volumes, so that he enters the task trigger), the
// task's message 43 and the task trigger's message 44.
constexpr int kDemoSetPerformanceIdNative = 45;
constexpr int kDemoSetTriggerCollisionNative = 46;
constexpr int kDemoTaskObjectiveMessage = 43;
constexpr int kDemoAddTaskToObjectMessage = 44;
// The task the officer starts when the task trigger hands it to him.
constexpr std::uint32_t kDemoObjectiveTaskId = 0x711F0002u;
// Where the crate rides: the spline's two ends (it goes back and forth).
constexpr float kDemoRideFrom[3] = {380.0f, 30.0f, -300.0f};
constexpr float kDemoRideTo[3] = {640.0f, 30.0f, -300.0f};
// The second pack, which the pack trigger swaps into slot 1.
constexpr const char* kDemoSwapPack = "MP_1B_WAVE";
constexpr const char* kDemoSwapClip = "MP_WAVE";

std::string DemoAnimatedImageLines();
// The triggers' class, the riding crate's, the task, the spline's name,
// the swapped pack's name and the two models; the classes call natives by
// the image's names.
void AddDemoAnimatedRecords(CommandStreamWriter& w, const std::string& imageLines);
// The animated triggers (the performer's of the level's performer class),
// the spline, the task trigger and the pack trigger (instance ids 0x160 to
// 0x165).
void AddDemoAnimatedObjects(CommandStreamWriter& w, const std::string& performerClassKey);
// The swapped pack's bank file.
animwriter::Bank DemoSwapBank();
