#pragma once
// The crash halt for CPU exceptions. On the host, the faults that stand for
// the console's TLB and address errors are the memory-access signals.

void InstallExceptionHandlers();
// Runs the halt's steps that make sense here, reports the fault and ends the
// program with a non-zero status. Never returns.
[[noreturn]] void FatalExceptionHandler(int code);
