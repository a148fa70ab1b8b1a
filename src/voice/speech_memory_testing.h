#pragma once
// For tests only (the codec itself never includes it): makes a chosen
// allocation of the speech codec fail, to reach its out-of-memory paths.

// The n-th allocation from now (0 = the next) fails once; -1 cancels.
void SpeechMemoryFailAt(int n);
