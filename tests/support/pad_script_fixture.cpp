#include "support/pad_script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pad/pad_script.h"

void InstallPadScript(const PadScriptWriter& script) {
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(script.Text(), &changes, &error)) << error << "\n" << script.Text();
    PadStandInSetSchedule(std::move(changes));
}
