#pragma once
// The shared library's assertion check. A failed assertion builds its
// report and calls the debugger-break hook, which does nothing: execution
// always goes on and the caller's own failure path runs.

#include <cstddef>

enum AssertKind {
    eAssertFailure = 0,
    eAssertPrecondition = 1,
    eAssertPostcondition = 2,
    eAssertAlwaysFails = 3,
    eAssertDefaultFail = 4,
    eAssertVerifyFail = 5,
};

void AssertCheck(bool condition, const char* sourceFile, int line, const char* note, int kind);
void AssertBreak();

// The last report built, and how many were built (development aid and tests).
const char* AssertLastReport();
int AssertFailureCount();
