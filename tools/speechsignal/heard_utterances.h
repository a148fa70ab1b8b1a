#pragma once
// What a listener heard of a spoken signal that went through silence
// suppression and a jitter buffer: each utterance of the spoken signal (its
// non-silent stretches, joined across silences shorter than the voice
// activity detector's 800 ms hangover) may lag by a delay of its own, so
// each is lined up on its own, and a listener whose output stalled hears
// the rest of an utterance later, so each half second of it is lined up
// again near the utterance's delay. The figures are over the utterance's
// frames: the share of voiced frames with F0 within 5 %, the median of the
// blocks' median F0 errors, the mean of their median level differences.
// Frames heard where the listener's output ran dry (exact silence of 5 ms
// or more, as a jitter buffer that runs empty plays) are counted apart and
// left out of the figures.

#include "speechsignal/speech_quality.h"
#include "speechsignal/speech_signal.h"

#include <cstdint>
#include <vector>

struct HeardUtterance {
    long firstFrame = 0;  // of the spoken signal
    long frames = 0;
    long gapFrames = 0;  // spoken frames that fell where the output ran dry
    SpeechQuality quality;  // its delay is the utterance's own
};

// Delays are searched from 0 to maxDelay samples.
std::vector<HeardUtterance> SpeechHeardUtterances(const SpeechSignal& spoken, const std::vector<std::int16_t>& heard,
                                                  long maxDelay);
