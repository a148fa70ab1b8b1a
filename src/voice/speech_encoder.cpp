/*
 * Turns 160 samples into one packed frame. The analysis appends them to a history ring and reads
 * windows back at set delays: a Kaiser window gives energy and a first pitch, that pitch picks the
 * length of a second window, and the harmonic analysis of the latter settles pitch, voicing, gain
 * and envelope angles. The first half's pitch and voicing are then estimated from the previous and
 * new values. The state carries these on, so frames must arrive in order.
 */
#include "voice/speech_encoder.h"

#include "voice/speech_correlation.h"
#include "voice/speech_numerics.h"
#include "voice/speech_pitch.h"
#include "voice/speech_harmonic_analysis.h"
#include "voice/speech_vad.h"
#include "voice/speech_windows.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kCentre = 145;
constexpr int kFirstHalfDelay = 225;

int Nint(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// n samples centred at delay d: from ceil(n / 2) + d samples before the write position.
void ReadHistory(const SpeechEncoderState& s, int n, int d, float* out) {
    int at = s.writePos - ((n + 1) / 2 + d);
    while (at < 0) at += kSpeechHistoryLength;
    for (int i = 0; i < n; ++i) {
        out[i] = s.history[at];
        if (++at == kSpeechHistoryLength) at = 0;
    }
}

float FirstHalfVoicing(SpeechEncoderState& s, float v, float cHalf, float cFull) {
    if (s.prevCorrelation < 0.1f) s.prevCorrelation = 0.1f;
    if (cFull < 0.1f) cFull = 0.1f;
    float r;
    // Close voicings are averaged. Otherwise a weak half-frame correlation starts from the lower
    // voicing and a strong one from the higher, scaled by that frame's own correlation: 0.2
    // before, 0.8 now, cHalf 0.6 and cFull 0.75 give 0.64.
    if (std::fabs(v - s.prevVoicing) < 0.15f) {
        r = (v + s.prevVoicing) * 0.5f;
    } else if (cHalf < 0.35f) {
        r = s.prevVoicing < v ? s.prevVoicing * cHalf / s.prevCorrelation : v * cHalf / cFull;
    } else {
        r = s.prevVoicing < v ? v * cHalf / cFull : s.prevVoicing * cHalf / s.prevCorrelation;
    }
    if (!(r >= 0)) r = 0;
    if (r > 1) r = 1;
    s.prevCorrelation = cFull;
    return r;
}

}  // namespace

void SpeechEncoderInit(SpeechEncoderState& s) {
    std::memset(&s, 0, sizeof s);
    s.pitchTrack[0] = 100.0f;
    s.pitchTrack[1] = 0;
    s.prevPitch = 100.0f;
    s.detector = nullptr;
}

int SpeechAdaptiveLength(float p) {
    if (p > 96) return 261;
    if (p > 88) return 241;
    if (p > 80) return 221;
    if (p > 72) return 201;
    if (p > 64) return 181;
    return 161;
}

int SpeechOnsetOffset(SpeechOnset& o, const float* x, int length) {
    float ea = o.a[o.index], eb = o.b[o.index];
    float bestNum = 0.16f, bestDen = 1.0f;
    int pos = 0;
    for (int j = 0; j <= 158; j += 2) {
        const float x0 = x[j], x1 = x[j + 1];
        ea = 0.031005859f * x0 * x0 + 0.96899414f * ea;
        eb = 0.031005859f * x0 * x1 + 0.96899414f * eb;
        o.index = (o.index + 1) & 3;
        // Cross-multiplying compares |eb / ea - sumB / sumA| with the best so far, starting at
        // 0.16, without dividing; in silence both sides are 0 and nothing is picked. The sums
        // still cover the four earlier values here, so they must be updated afterwards.
        const float num = std::fabs(eb * o.sumA - ea * o.sumB);
        const float den = o.sumA * ea;
        o.sumA += ea - o.a[o.index];
        o.sumB += eb - o.b[o.index];
        o.a[o.index] = ea;
        o.b[o.index] = eb;
        // The last onset has moved back 160 samples and the ten positions from it are skipped: 156
        // before means starting at 6.
        if (j >= o.lastPos - 150 && num * bestDen > bestNum * den) {
            bestNum = num;
            bestDen = den;
            pos = j;
        }
    }
    o.lastPos = pos;
    // room is the gap between the centred window's end and the newest sample. A late onset moves
    // the window back in time and an early one moves it forward, never past the newest sample:
    // length 261 gives room 15, so pos 100 returns 11 and pos 60 returns -11.
    const int room = kCentre - length / 2;
    if (pos >= 81) {
        const int v = static_cast<int>(static_cast<float>((160 - pos) * room) * 0.0125f + 0.5f);
        return v < 40 ? v : 40;
    }
    const int v = -static_cast<int>(static_cast<float>(pos * room) * 0.0125f + 0.5f);
    return v > -40 ? v : -40;
}

void SpeechEncoderAnalyse(SpeechEncoderState& s, const std::int16_t* samples, const SpeechEffort& effort,
                          SpeechFrameParams& params) {
    for (int i = 0; i < kSpeechFrameSamples; ++i) {
        s.history[s.writePos] = static_cast<float>(samples[i]);
        if (++s.writePos == kSpeechHistoryLength) s.writePos = 0;
    }

    // First analysis: Kaiser window at the centre, energy and pitch.
    float x[kSpeechKaiserLength];
    ReadHistory(s, kSpeechKaiserLength, kCentre, x);
    const float* kaiser = SpeechKaiserWindow();
    float energy = 0;
    for (int i = 0; i < kSpeechKaiserLength; ++i) {
        x[i] *= kaiser[i];
        energy += x[i] * x[i];
    }
    s.energy = energy / kSpeechKaiserLength;
    float re[257], im[257];
    SpeechFrameTransform(x, kSpeechKaiserLength, re, im);
    float pitch = SpeechEstimatePitch(re, im, s.pitchTrack);

    // Pitch-adaptive window placed by the onset detector.
    const int length = SpeechAdaptiveLength(pitch);
    float onset[161];
    ReadHistory(s, 161, kCentre, onset);
    const int offset = SpeechOnsetOffset(s.onset, onset, length);
    float w[261];
    ReadHistory(s, length, kCentre + offset, w);
    for (int i = 0; i < length; ++i) w[i] *= 2;
    SpeechHammingWindow(w, length);
    SpeechFrameTransform(w, length, re, im);

    SpeechHarmonicAnalysisInput in{re, im, w, length, pitch, effort.maxPeaks, effort.compress, s.prevVoicing, s.prevPitch};
    SpeechHarmonicAnalysisResult sr;
    SpeechHarmonicAnalysis(in, s.voicingMemory, sr);
    pitch = sr.pitch;

    // First half of the frame, 80 samples earlier.
    const float g = SpeechFirstHalfPitch(s.prevPitch, pitch, s.prevVoicing, sr.voicing);
    const int halfLength = SpeechAdaptiveLength(g);
    float h[261];
    ReadHistory(s, halfLength, kFirstHalfDelay, h);
    SpeechHammingWindow(h, halfLength);
    // A tenth of the lag either way, at most 4: g = 30 searches 27 to 33, g = 100 searches 96 to
    // 104.
    const int reach = Nint(0.1f * g) < 4 ? Nint(0.1f * g) : 4;
    const SpeechLagResult half = SpeechLagSearch(h, halfLength, g, reach);
    params.firstHalfPitch = half.lag;
    params.firstHalfVoicing = FirstHalfVoicing(s, sr.voicing, half.correlation, sr.correlation);

    // Replaced only now, because the first-half pitch and voicing above need the previous frame's
    // values.
    s.prevPitch = pitch;
    s.prevVoicing = sr.voicing;
    if (s.detector) SpeechVadUpdate(*s.detector, s.energy, sr.voicing);

    // Limits the sent pitch to 8 to 160 samples, NaN becoming 160; a pitch of 200 is 40 Hz, raised
    // to 50, hence 160. The state keeps the unlimited value.
    float hz = 8000.0f / pitch;
    if (!(hz >= 50)) hz = 50;
    if (hz > 1000) hz = 1000;
    params.pitch = 8000.0f / hz;
    params.voicing = sr.voicing;
    params.gain = sr.gain;
    for (int i = 0; i < 12; ++i) params.theta[i] = sr.theta[i];
}

void SpeechEncoderEncode(SpeechEncoderState& s, const std::int16_t* samples, const SpeechEffort& effort,
                         SpeechStream& stream) {
    SpeechFrameParams params;
    SpeechEncoderAnalyse(s, samples, effort, params);
    SpeechFrameIndices frame;
    SpeechQuantise(params, s.quantVoicing, effort.candidates, frame);
    SpeechPackFrame(frame, stream);
}
