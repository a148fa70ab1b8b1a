#include "support/pad_script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pad/pad_script.h"

void InstallPadScript(const PadScriptWriter& script) {
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    ASSERT_TRUE(PadScriptParse(script.Text(), &changes, &error, &cues)) << error << "\n" << script.Text();
    PadStandInSetSchedule(std::move(changes), std::move(cues));
}
