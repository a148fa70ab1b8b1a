#pragma once
// The encoder's fixed windows: the 291-point Kaiser window (beta 6) of the
// first analysis, scaled so that its squares sum to 291, and that window's
// normalised transform sampled every 1/32 bin.

constexpr int kSpeechKaiserLength = 291;
constexpr int kSpeechKaiserTransformReach = 111;  // in 1/32 bin, each side

const float* SpeechKaiserWindow();
// W(x) for x in bins: 1 at 0, read at the nearest 1/32 bin, 0 beyond the reach.
float SpeechKaiserTransform(float bins);
