/*
 * Tests reading through cFileIn from files written to a temporary disc: opening by name, block
 * reads limited by the destination's capacity, and strings limited by their buffer. Refused reads
 * are checked for what they leave behind as well as for their result.
 */
#include "core/assert_check.h"
#include "core/file_in.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// The pointer starts as null, so a failed Open yields an empty unique_ptr; otherwise the caller
// owns the file object.
std::unique_ptr<cFileIn> OpenFile(const char* name) {
    cFileIn* f = nullptr;
    cFileIn::Open(name, f);
    return std::unique_ptr<cFileIn>(f);
}
}  // namespace

TEST(FileIn, MissingAndOverlongNamesGiveNone) {
    TempDisc disc;
    EXPECT_EQ(OpenFile("NOPE.BIN"), nullptr);
    std::string longName(300, 'A');
    disc.Write("A.BIN", "x");
    EXPECT_EQ(OpenFile(longName.c_str()), nullptr);
}

TEST(FileIn, ReadChecksTheCapacity) {
    TempDisc disc;
    disc.Write("WORDS.BIN", std::string(257 * 4, '\x01'));
    // The lower-case name finds WORDS.BIN, so lookup ignores case.
    auto f = OpenFile("words.bin");
    ASSERT_NE(f, nullptr);
    std::uint32_t words[256];
    int failures = AssertFailureCount();
    // 257 words need 1028 bytes and the array has 1024, so the read is refused with one assertion
    // report.
    EXPECT_FALSE(f->Read(words, 4, 257, sizeof words));
    EXPECT_EQ(AssertFailureCount(), failures + 1);
    EXPECT_STREQ(AssertLastReport(),
                 "Assertion failure on line 159\nIn file \"Shared/fileIO/cFileIn\":\n\n"
                 "Assertion - always fails at this point");
    EXPECT_TRUE(f->Read(words, 4, 256, sizeof words)) << "nothing was consumed by the refused read";
    EXPECT_EQ(words[255], 0x01010101u);
    std::uint32_t last = 0;
    // After 256 of the 257 words, exactly one is left for this call and none for the next.
    EXPECT_TRUE(f->ReadU32(last));
    EXPECT_FALSE(f->ReadU32(last));
}

TEST(FileIn, ReadStringLimits) {
    TempDisc disc;
    // The length is passed because a string built from the bare literal would stop at the first
    // zero byte.
    disc.Write("S.BIN", std::string("abc\0abcd\0z", 11));
    auto f = OpenFile("S.BIN");
    ASSERT_NE(f, nullptr);
    char out[8] = "junk";
    // "abc" and its terminator fill the 4 bytes exactly; "abcd" would need 5, so the next read
    // fails and empties the buffer.
    EXPECT_TRUE(f->ReadString(out, 4));
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(f->ReadString(out, 4));
    EXPECT_STREQ(out, "");
    // "z" runs into the end of the file without its terminator.
    char rest[8];
    f->ReadString(rest, 8);
    EXPECT_FALSE(f->ReadString(rest, 8));
    EXPECT_STREQ(rest, "");
}
