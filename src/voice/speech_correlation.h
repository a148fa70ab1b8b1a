#pragma once
// Normalised time correlation of a windowed segment around a pitch lag,
// used for the frame's correlation and the first-half pitch.

struct SpeechLagResult {
    float lag;          // refined lag in samples
    float correlation;  // normalised peak
};

// Searches the integer lags max(8, nint(g - w)) .. min(160, nint(g + w))
// of x[0..n-1]; the best (first on ties) is refined parabolically when it
// is not at either end and normalised by the two segments' energies.
SpeechLagResult SpeechLagSearch(const float* x, int n, float g, int w);
