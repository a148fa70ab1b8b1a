// A frame shot that cannot be written stops the shots with one line, rather
// than one line a frame for the rest of the run.

#include "platform/gs/gs_display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameShots, AShotThatCannotBeWrittenTurnsTheShotsOffWithOneLine) {
    GsSetShotFolder("/nonexistent-shots-folder");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) GsHoldFrame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GsShotFolder(), "");
    std::size_t lines = 0;
    for (char c : said) lines += c == '\n';
    EXPECT_EQ(lines, 2u) << "the writer's line and the display's, once\n" << said;
    EXPECT_NE(said.find("no further frames are written"), std::string::npos) << said;
    GsSetShotFolder("");
}

}  // namespace
