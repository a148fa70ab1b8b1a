#pragma once
// Worker threads for the software renderer's horizontal bands: a run hands
// band 0 to the calling thread and bands 1..n-1 to the workers, and returns
// when every band is done. The workers only draw; they never run game code.

using RwBandFunction = void (*)(void* data, int band, int bands);

// Keeps n - 1 workers (n of 1 or less: none, runs stay on the caller).
void RwBandWorkersSetCount(int n);
int RwBandWorkersCount();
// Calls fn(data, band, n) for every band of n = RwBandWorkersCount() + 1.
void RwBandWorkersRun(RwBandFunction fn, void* data);
