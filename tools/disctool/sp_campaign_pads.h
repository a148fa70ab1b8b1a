#pragma once
// The campaign's answers to the save pages beyond a first save
// (scripts/campaign): over a save of its own, and over a damaged one.

#include <cstdint>
#include <string>

// The save pages over the save the record is using: Yes to
// "$MCConfirmSave", Yes to "$MCOverwriteContinue", OK to "$MCSaveOK".
std::string SpResaveAnswersScript();
// Level 37 from a new campaign over a card whose save is damaged: the
// player uses the end-of-level trigger, answers Yes to "$MCConfirmSave",
// OK to "$MCCorrupted" and Yes to "$MCContinueWOSaving": the game goes on
// without saving.
std::string SpDamagedSavePadScript();
// Writes it to path; false with a message on standard error.
bool WriteSpDamagedSavePadScript(const std::string& path);
// Level 38 at difficulty 2, where the guard's one hit takes the half of
// his health that level 37 left him: the player dies, the level restarts,
// and once its end-of-level trigger is on again he uses it at once: the
// campaign's end, the credits and the save over the one in use.
std::string SpDeathPadScript();
bool WriteSpDeathPadScript(const std::string& path);

// Level 37's mounted gun and squad shown without the end-of-level trigger's
// cross. The gun: once the trigger is on, the player walks ahead for
// kSpWalkToGunFrames until the gun is in reach and stands there (the mount
// icon). The squad: once the trigger is on, he turns left for
// kSpTurnToMatesFrames, the crosshair passing over both mates (their name
// tags), and stays with them in view.
constexpr std::uint32_t kSpWalkToGunFrames = 120;
constexpr std::uint32_t kSpTurnToMatesFrames = 160;
std::string SpGunPadScript();
std::string SpSquadPadScript();
// Writes both to DIR/sp-pad-gun.txt and DIR/sp-pad-squad.txt.
bool WriteSpGunAndSquadPadScripts(const std::string& dir);

// Level 38's grenades: once its pickup trigger has made them (the trigger's
// script prints 41) and the end-of-level trigger is on, the player walks
// ahead until he takes them and stands there.
std::string SpPickupPadScript();
bool WriteSpPickupPadScript(const std::string& path);
