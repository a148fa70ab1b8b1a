#pragma once
// The encoder's pitch estimator: a comb over the spectral peaks of the
// first analysis window, scored on a grid of 74 candidate periods, with
// octave checks, tracking of the previous result and a harmonic fit that
// chooses among at most three refined candidates.

constexpr int kSpeechCandidateCount = 74;
extern const float kSpeechCandidatePeriod[kSpeechCandidateCount];

// pitchTrack[0] is the previous result and pitchTrack[1] its score; both
// are replaced. re and im hold the transform X1 (at least 257 entries).
float SpeechEstimatePitch(const float* re, const float* im, float* pitchTrack);
