#include "cmdstream/command_stream_script.h"
#include "cmdstream/level_object_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(CmdStreamScript, BuildsTheSameBytesAsTheWriter) {
    CmdBytes built;
    std::string error;
    ASSERT_TRUE(BuildCommandStreamFromScript(
        "clear-level  # comment\n\ncreate persistent 1.2.3.4 Light 1=u32:7 [CSystemCommands] 1=pos:1,2,3\n"
        "event iMsgGo\nignored 0x10 2\n",
        "", built, error))
        << error;
    CommandStreamWriter w;
    w.ClearLevel()
        .CreateInstance(true, AttributePacketWriter()
                                  .Section("Light")
                                  .InstanceId({1, 2, 3, 4})
                                  .U32(1, 7)
                                  .Section("CSystemCommands")
                                  .Matrix(1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, 3)
                                  .Bytes())
        .SendEvent("iMsgGo")
        .IgnoredPair(16, 2);
    EXPECT_EQ(built, w.Bytes());
}

TEST(CmdStreamScript, WritesLevelObjectPayloads) {
    CmdBytes built;
    std::string error;
    ASSERT_TRUE(BuildCommandStreamFromScript(
        "create 0.0.1.1 Trigger 0=id:5,6 18=msgs:1,2,7/1,3,-1 [CSystemCommands] 1=pos:1,2,3\n"
        "create 0.0.1.2 SplinePath 1=u32:2 [CSystemCommands] 0=res:9.0.0.1\n",
        "", built, error))
        << error;
    LevelObjectWriter trigger("Trigger", {0, 0, 1, 1});
    trigger.Own(0, GodIdPayload({5, 6})).Own(18, MessageListPayload({{{1, 2}, 7}, {{1, 3}, -1}}));
    LevelObjectWriter path("SplinePath", {0, 0, 1, 2});
    path.OwnU32(1, 2).SplineResource({9, 0, 0, 1});
    CommandStreamWriter w;
    w.CreateInstance(false, AttributePacketWriter()
                                .Section("Trigger")
                                .InstanceId({0, 0, 1, 1})
                                .Attribute(0, GodIdPayload({5, 6}))
                                .Attribute(18, MessageListPayload({{{1, 2}, 7}, {{1, 3}, -1}}))
                                .Section("CSystemCommands")
                                .Matrix(1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, 3)
                                .Bytes())
        .CreateInstance(false, path.Bytes());
    EXPECT_EQ(built, w.Bytes());
}

TEST(CmdStreamScript, BadLinesNameTheirLineAndReason) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"create 1.2.3 Light", "line 2: '1.2.3' is not an id"},
        {"create 1.2.3.4 Light 1=u64:3", "line 2: '1=u64:3': unknown kind or bad value"},
        {"attributes 1.2.3.4 1=u32:3", "line 2: attributes need a [SECTION]"},
        {"preallocate Light", "line 2: preallocate takes pairs"},
        {"explode", "line 2: unknown command 'explode'"},
        {"load-streamed 1.2.3.4 n rwID_SPLINE /nonexistent/file", "line 2: cannot read /nonexistent/file"},
        {"create 1.2.3.4 Light 2=pos:1,2", "line 2: '2=pos:1,2': pos takes X,Y,Z"},
        {"create 1.2.3.4 Trigger 0=id:5", "line 2: '0=id:5': id takes A,B"},
        {"create 1.2.3.4 Trigger 18=msgs:1,2", "line 2: '18=msgs:1,2': msgs takes"},
        {"create 1.2.3.4 SplinePath 0=res:1.2", "line 2: '0=res:1.2': res takes"},
    };
    for (const auto& c : cases) {
        CmdBytes out;
        std::string error;
        EXPECT_FALSE(BuildCommandStreamFromScript(std::string("reset\n") + c.line + "\n", "", out, error)) << c.line;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(CmdStreamDump, DecodesCommandsAndReportsDamage) {
    CommandStreamWriter w;
    w.Preallocate({{"Light", 3}})
        .LoadResourceStreamed(ResourceHeaderSpec{"s", {0, 0, 0, 9}, "rwID_SPLINE", "", "", 1}, {1, 2})
        .ChunkWithSize(1796, 40, {0, 0, 0, 0});
    std::string dump = DumpCommandStream(w.Bytes());
    EXPECT_NE(dump.find("1820 preallocate, 16 bytes\n    Light 3\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("    type \"rwID_SPLINE\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("    keep 1\n    data 2 bytes\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("! the payload runs 36 bytes past the end"), std::string::npos) << dump;
}

}  // namespace
