#include "voice/speech_vad.h"

#include <cmath>

namespace {

constexpr float kFloorStart = 5059644.0f;

}  // namespace

void SpeechVadTrackerInit(SpeechVadTracker& t) {
    t.floor = kFloorStart;
    t.limit = 15636450.0f;
    t.framesPerMs = 0.05f;
    t.run = 0;
    t.silence = 0;
    t.warmup = -2;
    t.aboveLimit = 0;
    t.detected = 0;
    t.speaking = 0;
}

void SpeechVadHistogramInit(SpeechVadHistogram& h) {
    for (float& b : h.bins) b = 0;
    h.speechLevel = 0;
    h.idle = 0;
}

float SpeechVadLevel(float energy) {
    if (!(energy > 0)) return 0;
    return 28.333332f * std::log10(energy + 1);
}

void SpeechVadUpdate(SpeechVad& vad, float e, float v) {
    SpeechVadTracker& t = *vad.tracker;
    SpeechVadHistogram& h = *vad.histogram;
    vad.energy = e;
    vad.voicing = v;
    const float s = h.speechLevel;
    if (vad.threshold == 0) vad.threshold = 1;
    if (vad.hangover == 0) vad.hangover = 90;

    const float level = SpeechVadLevel(e);
    // The histogram's level is a byte: a full-scale frame's 256 wraps to 0.
    const int lb = static_cast<std::uint8_t>(std::lround(level));

    const float f = t.floor;
    t.limit = f <= 160000 ? f * (4.0471516f - 5.5446126e-6f * f) + 362 : f * (3.5357478f - 9.043945e-8f * f) + 62071;
    t.aboveLimit = t.limit < e ? 1 : 0;

    const float q = static_cast<float>(vad.threshold) - 42.5f;
    const float needed = q > s - 56.666664f ? q : s - 56.666664f;
    if (t.aboveLimit && level >= needed) {
        ++t.run;
        if (t.run >= 2) {
            t.run = 1;
            t.detected = 1;
        } else {
            t.detected = 0;
        }
    } else {
        t.detected = 0;
        t.run = 0;
    }

    float rise;
    if (f < 160000) {
        rise = f + 1.125f > f * 1.0054699f ? f + 1.125f : f * 1.0054699f;
    } else if (f < 500000) {
        rise = f * 1.001367f;
    } else {
        rise = f * 1.0006839f;
    }
    float next;
    if (e < f) {
        if (t.warmup <= 0) {
            const float fast = 0.1f * f + 0.9f * (e + 1);
            if (fast < rise) rise = fast;
        }
        float d;
        if (e <= 0.001f * f && e < 1) {
            d = 0.65f * f + 0.35f * (e + 1);
        } else if (e <= 0.001f * f) {
            d = 0.4f * f + 0.6f * e;
        } else if (e <= 0.01f * f) {
            d = 0.3f * f + 0.7f * e;
        } else {
            d = 0.2f * f + 0.8f * e;
        }
        next = d < rise ? d : rise;
    } else {
        const float d = 0.75f * f + 0.25f * e;
        next = !t.aboveLimit && rise <= d ? d : rise;
    }
    if (next > kFloorStart) next = kFloorStart;
    t.floor = next;
    if (t.warmup <= 0) ++t.warmup;

    const int tmin = vad.threshold < 255 ? vad.threshold : 255;
    const int hangFrames = static_cast<int>(static_cast<float>(vad.hangover) * t.framesPerMs + 0.5f);
    if (t.detected) {
        t.silence = 0;
        if (!t.speaking && static_cast<float>(tmin) <= level) t.speaking = 1;
    } else {
        if (t.silence < 32701) ++t.silence;
        if (t.silence > hangFrames) {
            t.speaking = 0;
            if (t.silence >= 32701) t.silence = 32700;
        }
    }
    vad.active = t.speaking;

    if (t.detected && t.speaking && v >= 0.45f) {
        const int bin = lb / 8;
        float weighted = 0, total = 0;
        for (int j = 0; j < 33; ++j) {
            h.bins[j] = j == bin ? 0.96875f * h.bins[j] + 0.03125f : h.bins[j] * 0.96875f;
            weighted += static_cast<float>(j) * h.bins[j];
            total += h.bins[j];
        }
        h.speechLevel = total > 0 ? 8 * weighted / total : 0;
        h.idle = 0;
    } else if (h.idle < 85) {
        for (float& b : h.bins) b *= 0.992f;
        ++h.idle;
    }
}
