#pragma once
// The encoder's spectral analysis of the pitch-adaptive window: harmonic
// peaks, the periodicity sieve that decides the voicing and refines the
// pitch, the staircase envelope on the warped axis and its 12th-order
// all-pole model (gain and arcsine reflection coefficients).

struct SpeechHarmonicAnalysisInput {
    const float* re;        // transform X2, 257 entries
    const float* im;
    const float* windowed;  // the windowed samples X2 was made of
    int length;
    float pitch;            // from the pitch estimator
    int maxPeaks;           // 100 full effort, 28 reduced
    bool compress;          // fourth-root peak scaling (full effort)
    float prevVoicing;      // previous frame's, unquantised
    float prevPitch;
};

struct SpeechHarmonicAnalysisResult {
    float pitch;
    float voicing;
    float gain;
    float theta[12];
    float correlation;  // c_full at the pitch lag
};

// voicingMemory is the previous voicing decision of the sieve; it is replaced.
void SpeechHarmonicAnalysis(const SpeechHarmonicAnalysisInput& in, float& voicingMemory, SpeechHarmonicAnalysisResult& out);

// The frequency warp of the envelope: the input bin that output bin n takes.
int SpeechWarpBin(int n);
