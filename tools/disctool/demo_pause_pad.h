#pragma once
// The pad script of the demo's pause menu (`disctool pause-pad FILE`): in
// the hosted match start opens the pause menu, the stick moves its focus
// down to the host's options, which open, their settings open the online
// settings page, Back twice returns to the main page and start resumes.
// Each press waits for the log line of its page.

#include <string>

std::string DemoPausePadScript();
bool WriteDemoPausePad(const std::string& path);
