/*
 * Runs GodCompileText on small record descriptions and compares the resulting bytes with what the
 * writer functions produce for trees built by hand. Malformed inputs then show the reported
 * message and what happens to the output. Finally a compiled stream goes through the fixture's
 * asset loading, so the text form is checked from source to a readable string.
 */
#include "god_fixture.h"

#include "god/god_text.h"
#include "godtool/god_text_format.h"

namespace {

TEST(GodToolText, CompilesWhatTheWriterWrites) {
    const char* text = R"(# a text with its English string
record "Texts+Hello" filekey=0x10 {
    ref 11 "Texts+Hello+English"
    ref 0 0x1:0x2 low=8
    record "Texts+Hello+English" { text "Hi \"you\"" }
}
record 0xA:0xB variant=3 length4=99 { u32 7 i32 -1 f32 0.5 id "abc" bytes 01 ff }
set { record "S" { u32 1 } }
)";
    GodBytes compiled;
    std::string error;
    ASSERT_TRUE(GodCompileText(text, compiled, error)) << error;

    GodRecordTree hello(GodKey("Texts+Hello"),
                        GodBody().Ref(11, GodKey("Texts+Hello+English")).Ref(0, GodID{1, 2}, 8));
    hello.fileKey = 0x10;
    hello.Nest(GodRecordTree(GodKey("Texts+Hello+English"), GodBody().Text("Hi \"you\"")));
    GodRecordTree words(GodID{0xA, 0xB}, GodBody().U32(7).I32(-1).F32(0.5f).Id(GodKey("abc")).Bytes({1, 0xFF}));
    words.variant = 3;
    words.length4 = 99;
    // The two top-level records are written in one call and the set is appended after them, so the
    // compiler must emit its output in source order.
    GodBytes expected = GodWriteRecords({hello, words});
    GodBytes set = GodWriteRecordSet({GodRecordTree(GodKey("S"), GodBody().U32(1))});
    expected.insert(expected.end(), set.begin(), set.end());
    EXPECT_EQ(compiled, expected);
}

TEST(GodToolText, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"record \"A\" {\n  u32 x\n}", "line 2: expected a number"},
        {"record \"A\" {\n  ref 40 \"B\"\n}", "line 2: reference kinds go from 0 to 31"},
        {"record \"A\" {\n\n  text \"open\n}", "line 3: text without its closing quote"},
        {"record \"A\" {\n  u32 1\n", "line 3: record without its closing '}'"},
        {"\n\nstuff", "line 3: expected record, set or bytes"},
        {"record 12 { }", "line 1: expected an id"},
        {"record \"A\" colour=3 { }", "line 1: unknown record option colour"},
        {"record \"A\" { u32 4294967296 }", "line 1: expected a number"},
    };
    for (const Case& c : cases) {
        // The 9 is a marker: an output that was cleared or partly written would no longer equal
        // it.
        GodBytes out{9};
        std::string error;
        EXPECT_FALSE(GodCompileText(c.text, out, error)) << c.text;
        // rfind with position 0 matches only at the start, so the error may continue after the
        // expected words.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(out, GodBytes{9}) << "nothing is written on failure";
    }
}

using GodToolStreamTest = GodTest;

TEST_F(GodToolStreamTest, CompiledStreamsLoad) {
    const char* text = R"(
record "Texts+Wave" {
    ref 11 "Texts+Wave+English"
    record "Texts+Wave+English" { text "Wave # of 5" }
})";
    GodBytes stream;
    std::string error;
    ASSERT_TRUE(GodCompileText(text, stream, error)) << error;
    // The request comes before the delivery, and the same pointer is read once the stream has
    // arrived.
    auto* wave = static_cast<GodText*>(GodAssetRequestByName("Texts+Wave", GodText::kType, nullptr, nullptr, nullptr));
    Deliver(stream);
    char buffer[32];
    EXPECT_STREQ(wave->GetText(buffer, sizeof buffer, 2), "Wave 2 of 5");
}

}  // namespace
