/*
 * Turns a failed check into a text report and a count, then returns to the caller. One static
 * buffer holds the report, so each failure overwrites the one before.
 */
#include "core/assert_check.h"

#include <cstdio>

namespace {

constexpr std::size_t kReportSize = 1024;

// Indexed by AssertKind, so the order must follow the enum.
const char* const kKindTexts[] = {
    "Assertion failure",
    "Precondition failure - a condition of calling a method wasn't fulfilled",
    "Postcondition failure - the state at the end of a method was incorrect",
    "Assertion - always fails at this point",
    "Default fail - an unhandled state exists for a switch statement",
    "Verify fail",
};

// Asserts fire from any area and thread of the program, with no object at hand.
char g_report[kReportSize];
int g_failures = 0;

}  // namespace

void AssertCheck(bool condition, const char* sourceFile, int line, const char*, int kind) {
    if (condition) return;
    // A kind outside 0 to 5 gets the first text.
    const char* kindText = (kind >= 0 && kind <= 5) ? kKindTexts[kind] : kKindTexts[0];
    // A long path is cut off at the buffer size, still terminated.
    std::snprintf(g_report, sizeof g_report, "Assertion failure on line %d\nIn file \"%s\":\n\n%s", line,
                  sourceFile ? sourceFile : "", kindText);
    ++g_failures;
    AssertBreak();
}

void AssertBreak() {}

const char* AssertLastReport() { return g_report; }
int AssertFailureCount() { return g_failures; }
