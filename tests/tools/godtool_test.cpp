// godtool's dump is the text form its build reads back.

#include "godtool/god_dump.h"
#include "godtool/god_text_format.h"
#include "godwriter/god_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Dumps and builds back; true when the dump said the stream was whole.
bool RoundTrip(const GodBytes& bytes, GodBytes& rebuilt, std::string& dump) {
    // The result reports the dump alone. Building back is an expectation of its own, because even
    // a dump that found damage must compile.
    const bool whole = GodDumpRecords(bytes, dump);
    std::string error;
    EXPECT_TRUE(GodCompileText(dump, rebuilt, error)) << error << "\n" << dump;
    return whole;
}

// Streams carry no outer frame, so records and sets can simply be laid end to end.
GodBytes Joined(std::vector<GodBytes> parts) {
    GodBytes out;
    for (const GodBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(GodToolDump, ReadsBackThroughBuildByteForByte) {
    GodRecordTree parent(GodID{0x11, 0x22}, GodBody().U32(5));
    parent.Nest(GodRecordTree(GodID{0x33, 0x44}, {}).Nest(GodRecordTree(GodID{0x55, 0x66}, GodBody().U32(1))));
    // Sets by hand the header values that the text form spells out as options; the expected record
    // line further down shows each of them.
    GodRecordTree odd(GodID{0xA, 0xB}, GodBody().U32(7).Bytes({1, 0xFF}));
    odd.kind = 8;
    odd.variant = 3;
    odd.length4 = 99;
    odd.fileKey = 0x10;
    GodRecordTree alone(GodID{1, 2}, {});
    alone.groupCount = 0;
    // A set whose first record is 4096 bytes long: its count word and that
    // record's header also read as a record.
    GodRecordTree big(GodID{3, 4}, GodBytes(4096 - 28, 0));
    const std::vector<std::pair<const char*, GodBytes>> streams = {
        {"nested records and header options", GodWriteRecords({parent, odd, alone})},
        {"a record set between records",
         Joined({GodWriteRecords({odd}), GodWriteRecordSet({parent, alone}), GodWriteRecords({parent})})},
        {"an empty set", GodWriteRecordSet({})},
        {"a set that also reads as a record", Joined({GodWriteRecordSet({big}), GodWriteRecords({parent})})},
        {"level texts", GodWriteRecords({GodRecords::Text(GodKey("Texts+Hello"), {{1, "Hello"}, {2, "Hallo # du"}})})},
        {"a sound alias container", GodWriteRecords({GodRecords::AliasContainer("Sounds+Step", {{GodID{5, 6}, 3}}, false)})},
        {"nothing", {}},
    };
    for (const auto& [what, bytes] : streams) {
        GodBytes rebuilt;
        std::string dump;
        EXPECT_TRUE(RoundTrip(bytes, rebuilt, dump)) << what << "\n" << dump;
        EXPECT_EQ(rebuilt, bytes) << what << "\n" << dump;
    }
    std::string dump;
    // Takes the second stream by position, so a new entry must not go in front of it.
    ASSERT_TRUE(GodDumpRecords(streams[1].second, dump));
    // Ids and the file key are printed in hexadecimal, kind, length4 and variant in decimal.
    EXPECT_NE(dump.find("record 0x0000000A:0x0000000B kind=8 length4=99 variant=3 filekey=0x10 {"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nset {"), std::string::npos) << "the set godtool build wrote is dumped as a set\n" << dump;
    // Each level of nesting indents by four spaces, and the body 5 appears as its little-endian
    // bytes.
    EXPECT_NE(dump.find("    record 0x00000011:0x00000022 {\n        bytes 05 00 00 00\n"
                        "        record 0x00000033:0x00000044 {\n"),
              std::string::npos)
        << dump;
}

TEST(GodToolDump, DamageIsNamedAndKeptAsBytes) {
    GodRecordTree parent(GodID{0x11, 0x22}, GodBody().U32(5));
    GodRecordTree shortLength(GodID{1, 1}, {});
    // A header takes 28 bytes, so a length of 3 cannot be true. The good parent before it fills 28
    // + 4 = 32 bytes, which is why the damage is reported at 32. The reader does not pick up again
    // after it: the 60 bytes are the bad record's 28 and the 32 of the good one behind it.
    shortLength.length = 3;
    GodRecordTree greedy(GodID{2, 2}, {});
    // Claims a group that the stream ends without supplying, so the lone 28-byte header is
    // refused.
    greedy.groupCount = 3;
    GodBytes flagged = GodWriteRecords({parent});
    flagged[12] = 1;  // a flag bit the text form has no word for
    const struct {
        const char* what;
        GodBytes bytes;
        const char* said;
    } cases[] = {
        {"a length below the header", Joined({GodWriteRecords({parent, shortLength, parent})}),
         "# ! 60 bytes at 32 are neither a record nor a record set\n"},
        {"nested records the stream does not hold", GodWriteRecords({greedy}),
         "# ! 28 bytes at 0 are neither"},
        {"too few bytes for a header", GodBytes(5, 1), "# ! 5 bytes at 0"},
        {"unknown flag bits", flagged, "# ! 32 bytes at 0"},
    };
    for (const auto& c : cases) {
        GodBytes rebuilt;
        std::string dump;
        // False must come from the dump having noticed the damage; the text it wrote still has to
        // compile, which RoundTrip checks itself.
        EXPECT_FALSE(RoundTrip(c.bytes, rebuilt, dump)) << c.what;
        EXPECT_NE(dump.find(c.said), std::string::npos) << c.what << "\n" << dump;
        // Nothing may be repaired or dropped on the way: the rebuilt stream has to equal the
        // damaged one byte for byte.
        EXPECT_EQ(rebuilt, c.bytes) << c.what << ": the damage is kept as bytes\n" << dump;
    }
}

}  // namespace
