#pragma once
// The player's answers to the memory-card pages of `scripts/play --save`:
// each waits for its page to open (the log line that names it), as a
// player waits for the screen: Yes to "$MCConfirmSave" (the cursor starts
// on No), slot 0 of the slot menu, OK to "$MCSaveOK".

#include <string>

std::string DemoSaveAnswersScript();
// The multiplayer program's: the spawn's weapon page answered first.
std::string DemoMatchSaveAnswersScript();
// Writes the multiplayer program's to path; false with a message on standard error.
bool WriteDemoSaveAnswers(const std::string& path);
