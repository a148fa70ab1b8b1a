#pragma once
// The campaign's answers to the save pages beyond a first save
// (scripts/campaign): over a save of its own, and over a damaged one.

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
