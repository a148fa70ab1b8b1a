/*
 * Checks the text helpers and the assertion report against exact expected output, including the
 * extreme int values and the counter that grows by one with a failed check.
 */
#include "core/assert_check.h"
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <climits>

TEST(TextFormat, IntToDecimal) {
    struct {
        int v;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {-120, "-120"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (auto& c : cases) {
        // INT_MIN needs 11 characters and the NUL, exactly 12.
        char buf[12];
        EXPECT_STREQ(IntToDecimal(c.v, buf), c.text);
    }
}

TEST(TextFormat, WideTextAndStrings) {
    const std::uint16_t wide[] = {0x0041, 0x0142, 0};
    EXPECT_EQ(WideStrLen(wide), 2);
    char narrow[3];
    // Narrowing keeps the low byte: 0x0142 becomes 0x42.
    WideToNarrow(narrow, wide);
    EXPECT_EQ(narrow[0], 0x41);
    EXPECT_EQ(narrow[1], 0x42);
    EXPECT_EQ(narrow[2], 0);
    std::string s = "helo";
    // The index is where the new letter lands: helo becomes hello, then >hello, then >hello-5.
    StrAppendChar(s, 3, 'l');
    StrInsert(s, 0, ">");
    StrAppendIntOp(s, -5);
    EXPECT_EQ(s, ">hello-5");
    StrErase(s, 0, 1);
    EXPECT_EQ(s, "hello-5");
    EXPECT_TRUE(StrGreater("b", "a"));
    EXPECT_TRUE(StrEquals("a", "a"));
}

TEST(AssertCheck, TrueBuildsNothingFalseBuildsTheReportAndReturns) {
    // The count carries over between tests, so differences are compared.
    int before = AssertFailureCount();
    AssertCheck(true, "x.cpp", 1, nullptr, 0);
    EXPECT_EQ(AssertFailureCount(), before);
    AssertCheck(false, "Shared/file.cpp", 42, "note", 1);
    EXPECT_EQ(AssertFailureCount(), before + 1);
    EXPECT_STREQ(AssertLastReport(),
                 "Assertion failure on line 42\nIn file \"Shared/file.cpp\":\n\n"
                 "Precondition failure - a condition of calling a method wasn't fulfilled");
}
