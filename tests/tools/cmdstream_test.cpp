/*
 * Holds the text form of a command stream to its binary form in both directions. Scripts are built
 * into bytes and compared with what the writer classes produce from direct calls, so a script word
 * and its writer call must agree to the byte. Dumps go the other way: a stream becomes text, and
 * that text, built again, must give the same bytes. Bad scripts must fail with the line and the
 * reason, and damaged streams must fail while the dump still says what is wrong.
 */
#include "cmdstream/command_stream_script.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CmdStreamScript, BuildsTheSameBytesAsTheWriter) {
    CmdBytes built;
    std::string error;
    ASSERT_TRUE(BuildCommandStreamFromScript(
        "clear-level  # comment\n\ncreate persistent 1.2.3.4 Light 1=u32:7 [CSystemCommands] 1=pos:1,2,3\n"
        "event iMsgGo\nignored 0x10 2\n",
        "", built, error))
        << error;
    // The expected bytes spell out the script's shorthand. The class name opens the first section
    // and the id follows it, although the script has them the other way round. pos:1,2,3 becomes a
    // whole matrix: nine numbers that neither turn nor scale, then the position. The comment and
    // the blank line add nothing, and 0x10 is 16.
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
    // msgs takes entries parted by a slash, three numbers each: 1,2,7/1,3,-1 gives the pair 1,2
    // with 7 and the pair 1,3 with -1. Without the word persistent, the matching CreateInstance
    // call gets false.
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
    // The first object is spelled out record by record. Its attributes must stand in the script's
    // order, because the whole streams are compared.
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
    // Only the start of each message is compared, so some stop early, as "msgs takes" does. The
    // faults are small: 1.2.3 lacks the fourth part of an id, and pos:1,2 lacks Z.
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

// Builds a dump back into bytes.
CmdBytes Rebuilt(const std::string& dump) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns nothing.
    // After a failure the caller still gets whatever was built, and its own comparison goes on.
    CmdBytes out;
    std::string error;
    EXPECT_TRUE(BuildCommandStreamFromScript(dump, "", out, error)) << error << "\n" << dump;
    return out;
}

TEST(CmdStreamDump, ReadsBackThroughBuildByteForByte) {
    CommandStreamWriter every;
    // Besides the plain uses, the chain holds values that are hard to put in words: text with
    // blanks, a # that would start a comment in a script, empty names, empty game data, and
    // discarded bytes that are not all 0. Each must survive the way through text.
    every.Reset()
        .ClearLevel()
        .FrozenMode()
        .RunningMode()
        .StartSystem()
        .StopSystem()
        .DeleteAllInstances()
        .Preallocate({{"Light", 3}, {"Trigger", 12}})
        .CreateInstance(true, AttributePacketWriter()
                                  .Section("Light")
                                  .InstanceId({1, 2, 3, 4})
                                  .U32(1, 7)
                                  .Float(2, 0.25f)
                                  .Float(3, -1e9f)
                                  .String(4, "lamp")
                                  .String(5, "two words")
                                  .Attribute(6, {1, 2, 3})
                                  .Skipped({9, 9, 9, 9})
                                  .Section("CSystemCommands")
                                  .Matrix(1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, 3)
                                  .Bytes())
        .CreateInstanceB(false, AttributePacketWriter().Section("Light").InstanceId({0, 0, 0, 1}).Bytes())
        .SetAttributes(AttributePacketWriter().InstanceId({1, 2, 3, 4}).Section("Light").U32(1, 8).Bytes())
        .SetAttributes(AttributePacketWriter().InstanceId({1, 2, 3, 4}).Bytes())
        .DeleteInstance({1, 2, 3, 4})
        .UnloadResource({0, 0, 0, 9})
        .SendEvent("iMsgGo")
        .SendEvent("with blank # and mark")
        .LoadResource(ResourceHeaderSpec{"sky", {0, 0, 0, 7}, "rwID_TEXDICTIONARY", "SKY.TXD", "", 1})
        .LoadResource(ResourceHeaderSpec{"sky", {0, 0, 0, 7}, "rwID_TEXDICTIONARY", "SKY.TXD", "TEX", 0})
        .LoadResource(ResourceHeaderSpec{"", {0, 0, 0, 7}, "", "", "", 0})
        .LoadResourceStreamed(ResourceHeaderSpec{"s", {0, 0, 0, 9}, "rwID_SPLINE", "", "", 1}, {1, 2}, 2)
        .GameData({0, 0, 0, 0, 5, 6, 7, 8})
        .GameData({})
        .IgnoredPair(16, 2)
        .Discard(CmdBytes(12, 0))
        .Discard({1, 2, 3});
    // A stream as the build writes it, a stream with an empty script's
    // bytes, and the demo level's command streams.
    std::vector<std::pair<std::string, CmdBytes>> streams = {{"every command", every.Bytes()}, {"empty", {}}};
    // The size is tested first because size() - 4 would wrap on a shorter path and compare would
    // throw.
    for (const DemoLevelFile& f : BuildDemoLevel())
        if (f.path.size() > 4 && f.path.compare(f.path.size() - 4, 4, ".DFF") == 0)
            streams.emplace_back(f.path, CmdBytes(f.bytes.begin(), f.bytes.end()));
    // Two streams made by hand and three from the demo level. Without this count, a demo level
    // with no matching files would go unnoticed.
    ASSERT_EQ(streams.size(), 5u) << "the demo level's GLOBAL.DFF, LEVEL.DFF and GODDATA.DFF";
    for (const auto& [what, bytes] : streams) {
        std::string dump;
        EXPECT_TRUE(DumpCommandStream(bytes, dump)) << what << "\n" << dump;
        const CmdBytes rebuilt = Rebuilt(dump);
        // With both ends given, mismatch stops at the end of the shorter stream, so a rebuilt
        // stream that is merely cut short reports its own length as the place of the first
        // difference.
        const auto differ = std::mismatch(rebuilt.begin(), rebuilt.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(rebuilt, bytes) << what << ": first difference at byte " << (differ.first - rebuilt.begin())
                                  << "\n" << dump;
    }
    std::string dump;
    // The dump need not repeat the writer's kinds, only bytes that build the same: -1e9 is
    // expected as u32:3463342888, which is 0xCE6E6B28, the bits of that float. "two words" is
    // expected as hex, since a blank parts the words of a script line.
    ASSERT_TRUE(DumpCommandStream(every.Bytes(), dump));
    // The commands the text form has words for are dumped as those words.
    for (const char* line : {"\npreallocate Light 3 Trigger 12\n",
                             "\ncreate persistent 1.2.3.4 Light 1=u32:7 2=f32:0.25 3=u32:3463342888 4=str:lamp 5=hex:",
                             "\nattributes 1.2.3.4 [Light] 1=u32:8\n", "\nattributes 1.2.3.4\n",
                             "\ndelete 1.2.3.4\n", "\nunload-resource 0.0.0.9\n", "\nevent iMsgGo\n",
                             "\nload-resource 0.0.0.7 sky rwID_TEXDICTIONARY SKY.TXD keep\n",
                             "\nload-resource 0.0.0.7 sky rwID_TEXDICTIONARY SKY.TXD TEX\n", "\nignored 16 2\n",
                             "\ndiscard 12\n", "\nchunk 1817 0000000005060708\n", "\nchunk 1817\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    // The # line gives offset, command number, name and payload size, and is a comment to the
    // builder; the word below it is what builds the command.
    EXPECT_EQ(dump.rfind("# 0: 1792 reset, 0 bytes\nreset\n", 0), 0u) << dump;
    // What it has no words for stands as a chunk under its decode.
    EXPECT_NE(dump.find("#    type \"rwID_SPLINE\"\n#    file \"\"\n#    path \"\"\n#    keep 1\n#    data 2 bytes\nchunk 1814 "), std::string::npos)
        << dump;
}

TEST(CmdStreamDump, SaysWhereAStreamIsDamagedAndFails) {
    // A lone reset is a 12-byte header without payload, so each tail added by with starts at
    // offset 12, the number in the expected messages.
    const CmdBytes good = CommandStreamWriter().Reset().Bytes();
    auto with = [&](const CmdBytes& tail) {
        CmdBytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // The first case claims 40 payload bytes and has 4, hence 36 past the end. An unknown command
    // is still written out as a chunk, yet the dump as a whole must fail. In the last case the
    // first 12 characters are taken for a chunk header, and the size they spell is far more than
    // the 2 characters left.
    const struct {
        const char* what;
        CmdBytes bytes;
        const char* said;
    } cases[] = {
        {"a payload past the end", with(CommandStreamWriter().ChunkWithSize(1796, 40, {0, 0, 0, 0}).Bytes()),
         "# ! the payload runs 36 bytes past the end\n"},
        {"a cut chunk header", with({1, 2, 3, 4, 5}), "# 12: ! truncated chunk header (5 bytes)\n"},
        {"an unknown command", with(CommandStreamWriter().Chunk(4242, {1, 0, 0, 0}).Bytes()),
         "# 12: 4242 unknown, 4 bytes\n#! unknown command\nchunk 4242 01000000\n"},
        {"a packet record that runs past its packet",
         with(CommandStreamWriter().SetAttributes(AttributePacketWriter().Raw(400, 5, {}).Bytes()).Bytes()),
         "#    ! malformed record of size 400"},
        {"text, not a stream", CmdBytes{'r', 'e', 's', 'e', 't', '\n', 'c', 'r', 'e', 'a', 't', 'e', ' ', '1'},
         "! the payload runs"},
    };
    // Failing must not leave the dump empty: the text is searched for the message even though the
    // call returned false.
    for (const auto& c : cases) {
        std::string dump;
        EXPECT_FALSE(DumpCommandStream(c.bytes, dump)) << c.what;
        EXPECT_NE(dump.find(c.said), std::string::npos) << c.what << "\n" << dump;
    }
    // What lies before the damage still reads back.
    std::string dump;
    // The cut payload must appear only in comment lines. The dump then still builds, and gives
    // exactly the reset that came before the damage.
    EXPECT_FALSE(DumpCommandStream(cases[0].bytes, dump));
    EXPECT_EQ(Rebuilt(dump), good) << dump;
}

}  // namespace
