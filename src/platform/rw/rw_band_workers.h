#pragma once
// Worker threads for the software renderer's horizontal bands: a batch hands
// band k of n to worker k (n workers), and the caller goes on with its own
// work until it waits for the batch. The workers only draw; they never run
// game code.

using RwBandFunction = void (*)(void* data, int band, int bands);

// Keeps n workers (0: none). Waits for a batch in flight first.
void RwBandWorkersSetCount(int n);
int RwBandWorkersCount();
// Starts fn(data, band, n) on every worker, after the batch before it has
// ended; with no workers, runs fn(data, 0, 1) at once.
void RwBandWorkersStart(RwBandFunction fn, void* data);
// Returns when the batch in flight (if any) has ended.
void RwBandWorkersWait();
