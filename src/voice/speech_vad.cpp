#include "voice/speech_vad.h"

#include <cmath>

namespace {

// The noise floor starts (and stays below) a loud room's power; the energy
// limit starts from it.
constexpr float kFloorStart = 5059644.0f;
constexpr float kLimitStart = 15636450.0f;
constexpr float kFramesPerMs = 0.05f;  // one frame every 20 ms
constexpr std::int8_t kWarmupFrames = -2;

// Levels: 85/3 a decade of power, so that full scale lies at about 255.
constexpr float kLevelPerDecade = 28.333332f;
// A detection needs a level above the threshold less 42.5 and above the
// talker's speech level less two decades.
constexpr float kThresholdMargin = 42.5f;
constexpr float kSpeechLevelMargin = 56.666664f;
constexpr std::uint16_t kDefaultHangoverMs = 90;
constexpr int kMaxLevel = 255;

// The energy limit over the floor: a quadratic below kQuietFloor, a flatter
// one above it.
constexpr float kQuietFloor = 160000;
constexpr float kMiddleFloor = 500000;
constexpr float kLimitQuietGain = 4.0471516f;
constexpr float kLimitQuietBend = 5.5446126e-6f;
constexpr float kLimitQuietOffset = 362;
constexpr float kLimitLoudGain = 3.5357478f;
constexpr float kLimitLoudBend = 9.043945e-8f;
constexpr float kLimitLoudOffset = 62071;

// How fast the floor may rise per frame: by a step or a factor when
// quiet, by smaller factors as it gets louder.
constexpr float kQuietRiseStep = 1.125f;
constexpr float kQuietRise = 1.0054699f;
constexpr float kMiddleRise = 1.001367f;
constexpr float kLoudRise = 1.0006839f;

// The silence count saturates below the 16-bit limit.
constexpr std::int16_t kSilenceCap = 32701;
constexpr std::int16_t kSilenceHeld = 32700;

// The speech level histogram: bins of 8 levels, fed by voiced frames
// with a 1/32 step, fading by 0.992 a frame for at most 85 idle frames.
constexpr int kLevelsPerBin = 8;
constexpr float kMinVoicing = 0.45f;
constexpr float kHistogramKeep = 0.96875f;
constexpr float kHistogramStep = 0.03125f;
constexpr float kHistogramFade = 0.992f;
constexpr std::int16_t kHistogramIdleFrames = 85;

}  // namespace

void SpeechVadTrackerInit(SpeechVadTracker& t) {
    t.floor = kFloorStart;
    t.limit = kLimitStart;
    t.framesPerMs = kFramesPerMs;
    t.run = 0;
    t.silence = 0;
    t.warmup = kWarmupFrames;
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
    return kLevelPerDecade * std::log10(energy + 1);
}

void SpeechVadUpdate(SpeechVad& vad, float e, float v) {
    SpeechVadTracker& t = *vad.tracker;
    SpeechVadHistogram& h = *vad.histogram;
    vad.energy = e;
    vad.voicing = v;
    const float s = h.speechLevel;
    if (vad.threshold == 0) vad.threshold = 1;
    if (vad.hangover == 0) vad.hangover = kDefaultHangoverMs;

    const float level = SpeechVadLevel(e);
    // The histogram's level is a byte: a full-scale frame's 256 wraps to 0.
    const int lb = static_cast<std::uint8_t>(std::lround(level));

    const float f = t.floor;
    t.limit = f <= kQuietFloor ? f * (kLimitQuietGain - kLimitQuietBend * f) + kLimitQuietOffset
                               : f * (kLimitLoudGain - kLimitLoudBend * f) + kLimitLoudOffset;
    t.aboveLimit = t.limit < e ? 1 : 0;

    const float q = static_cast<float>(vad.threshold) - kThresholdMargin;
    const float needed = q > s - kSpeechLevelMargin ? q : s - kSpeechLevelMargin;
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
    if (f < kQuietFloor) {
        rise = f + kQuietRiseStep > f * kQuietRise ? f + kQuietRiseStep : f * kQuietRise;
    } else if (f < kMiddleFloor) {
        rise = f * kMiddleRise;
    } else {
        rise = f * kLoudRise;
    }
    // Below the floor it follows the energy down, faster the deeper the
    // energy lies; above it rises slowly, and only while under the limit.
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

    const int tmin = vad.threshold < kMaxLevel ? vad.threshold : kMaxLevel;
    const int hangFrames = static_cast<int>(static_cast<float>(vad.hangover) * t.framesPerMs + 0.5f);
    if (t.detected) {
        t.silence = 0;
        if (!t.speaking && static_cast<float>(tmin) <= level) t.speaking = 1;
    } else {
        if (t.silence < kSilenceCap) ++t.silence;
        if (t.silence > hangFrames) {
            t.speaking = 0;
            if (t.silence >= kSilenceCap) t.silence = kSilenceHeld;
        }
    }
    vad.active = t.speaking;

    if (t.detected && t.speaking && v >= kMinVoicing) {
        const int bin = lb / kLevelsPerBin;
        float weighted = 0, total = 0;
        for (int j = 0; j < kSpeechVadHistogramBins; ++j) {
            h.bins[j] = j == bin ? kHistogramKeep * h.bins[j] + kHistogramStep : h.bins[j] * kHistogramKeep;
            weighted += static_cast<float>(j) * h.bins[j];
            total += h.bins[j];
        }
        h.speechLevel = total > 0 ? kLevelsPerBin * weighted / total : 0;
        h.idle = 0;
    } else if (h.idle < kHistogramIdleFrames) {
        for (float& b : h.bins) b *= kHistogramFade;
        ++h.idle;
    }
}
