#include "support/pad_script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pad/pad_script.h"

void InstallPadScript(const PadScriptWriter& script) { InstallPadScript(script.Text()); }

void InstallPadScript(const std::string& text) {
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    // A failed parse returns here, before the schedule is set, and prints the error with the whole
    // script.
    ASSERT_TRUE(PadScriptParse(text, &changes, &error, &cues)) << error << "\n" << text;
    PadStandInSetSchedule(std::move(changes), std::move(cues));
}
