#pragma once
// The demo's mission: the level script trigger's objectives and help texts,
// the shell's announcement and end-of-level texts, and an end-of-level
// trigger around the player's start that its own script enables.

#include <cstdint>
#include <string>

class CommandStreamWriter;
class LevelObjectWriter;

// Natives 36-41 and messages 31-34 of the level's script image.
std::string DemoMissionImageLines();
// The level script trigger's class (it starts the level's data file,
// prints 1 and 2 as it initialises and runs the mission), the end-of-level
// trigger's, and the texts; the classes call natives by the image's names.
void AddDemoMissionRecords(CommandStreamWriter& w, const std::string& imageLines);
// The help-message look and the two in-game texts of the shell settings.
void AddDemoMissionShellAttributes(LevelObjectWriter& shell);
void AddDemoMissionObjects(CommandStreamWriter& w);
// The same with the end-of-level trigger round a place of the level's own
// and its destination number (0: the trigger quits the level); a level's
// own script data record (the texts its scripts name), when given, loads
// beside the mission's.
void AddDemoMissionObjectsAt(CommandStreamWriter& w, const float (&endAt)[3], std::uint32_t destination,
                             const char* ownDataKey = nullptr);

constexpr const char* kDemoObjectiveAKey = "Demo+Mission+Objectives+ReachTheWall";
constexpr const char* kDemoObjectiveBKey = "Demo+Mission+Objectives+HoldTheCrate";
constexpr const char* kDemoHelpAKey = "Demo+Mission+Help+Move";
constexpr const char* kDemoHelpBKey = "Demo+Mission+Help+Aim";
constexpr const char* kDemoAnnouncementText = "New objective";
constexpr const char* kDemoEndLevelText = "You reached the end of the level";
