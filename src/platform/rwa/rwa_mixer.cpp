/*
 * Turns the playing voices and the streams into one frame of 16-bit stereo. RwaMixFrame walks the
 * voices in playing order, and MixVoice resamples each into a mono buffer at the gain left after
 * distance fall-off. That buffer is copied to both sides, the stream hook adds its sound on top,
 * and the sum is folded to mono if asked, clamped and rounded. Listener, speaker setting, hook and
 * buffers are file-wide, so only one mix can run at a time.
 */
#include "platform/rwa/rwa_mixer.h"

#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

float g_listener[3] = {0.0f, 0.0f, 0.0f};
int g_speakerConfig = 1;
RwaStreamMixHook g_streamHook = nullptr;
float g_accum[2 * kRwaFrameSamples];
// The voices sound the same on both sides: they sum into one channel,
// which is copied to both before the streams mix.
float g_mono[kRwaFrameSamples];
// Cannot overflow: a voice is added at most once a frame, and only after being counted against
// kRwaHardwareVoices.
RwaVirtualVoice* g_ended[kRwaHardwareVoices];

// Adds the voice's next frame to the mono accumulator; false when a
// one-shot wave ran out.
bool MixVoice(RwaVirtualVoice& v, float gain) {
    const RwaWave& w = *v.wave;
    const std::int16_t* samples = w.samples;
    // Source samples per output sample: a 24000 Hz voice steps 0.5, so each source sample spans
    // two outputs.
    const double step = static_cast<double>(v.freq) / kRwaMixRate;
    const bool loop = (v.state & kRwaVoiceLoop) != 0;
    const double length = static_cast<double>(w.frames);
    // Below this a sample and the one after it are both in the wave, so
    // the run needs neither the end nor the loop checks.
    const double inner = length - 1.0;
    double cursor = v.cursor;
    int i = 0;
    while (i < kRwaFrameSamples) {
        if (cursor < inner) {
#if defined(__SSE2__)
            // Two samples a step, each lane computed exactly as the single
            // form below (the cursor still advances one add at a time).
            if (length <= 2147483647.0) {
                const __m128d one = _mm_set1_pd(1.0);
                const __m128 gains = _mm_set1_ps(gain);
                // Both cursors must lie below inner, since each lane also reads the sample after
                // its own. With 10 frames, step 0.5 and cursor 8.0, the pair 8.0 and 8.5 is taken;
                // the cursor is then 9.0 and the loop ends.
                for (double nextCursor; i + 2 <= kRwaFrameSamples && (nextCursor = cursor + step) < inner;) {
                    const __m128d c = _mm_set_pd(nextCursor, cursor);
                    // Truncates to signed 32-bit integers, hence the length limit on this path.
                    const __m128i at = _mm_cvttpd_epi32(c);
                    const __m128d frac = _mm_sub_pd(c, _mm_cvtepi32_pd(at));
                    const int a0 = _mm_cvtsi128_si32(at);
                    const int a1 = _mm_cvtsi128_si32(_mm_srli_si128(at, 4));
                    const __m128d here = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, samples[a1], samples[a0]));
                    const __m128d after = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, samples[a1 + 1], samples[a0 + 1]));
                    const __m128d mixed =
                        _mm_add_pd(_mm_mul_pd(here, _mm_sub_pd(one, frac)), _mm_mul_pd(after, frac));
                    const __m128 scaled = _mm_mul_ps(_mm_cvtpd_ps(mixed), gains);
                    double pair;
                    // Copying through a double moves exactly two floats and needs no 16-byte
                    // alignment.
                    std::memcpy(&pair, g_mono + i, sizeof pair);
                    const __m128 sum = _mm_add_ps(_mm_castpd_ps(_mm_set_sd(pair)), scaled);
                    pair = _mm_cvtsd_f64(_mm_castps_pd(sum));
                    std::memcpy(g_mono + i, &pair, sizeof pair);
                    cursor = nextCursor + step;
                    i += 2;
                }
                // The single form below writes before it tests i, so a full frame must leave here
                // or it would write past g_mono.
                if (i == kRwaFrameSamples) break;
                if (!(cursor < inner)) continue;
            }
#endif
            do {
                auto at = static_cast<std::uint32_t>(cursor);
                double frac = cursor - at;
                g_mono[i] += static_cast<float>(samples[at] * (1.0 - frac) + samples[at + 1] * frac) * gain;
                cursor += step;
            } while (++i < kRwaFrameSamples && cursor < inner);
            continue;
        }
        if (cursor >= length) {
            if (!loop) {
                v.cursor = cursor;
                return false;
            }
            // Keeps the fraction and copes with steps longer than the wave: in 3 frames, cursor
            // 7.5 becomes 1.5.
            cursor = std::fmod(cursor, length);
        }
        auto at = static_cast<std::uint32_t>(cursor);
        double frac = cursor - at;
        // The last sample blends towards the first in a loop, and towards itself in a one-shot.
        std::uint32_t next = at + 1 < w.frames ? at + 1 : (loop ? 0 : at);
        g_mono[i] += static_cast<float>(samples[at] * (1.0 - frac) + samples[next] * frac) * gain;
        cursor += step;
        ++i;
    }
    v.cursor = cursor;
    return true;
}

}  // namespace

// Falls linearly: with near 10 and far 50, distance 20 gives (50 - 20) / 40 = 0.75. The two early
// returns also keep the divisor from being zero when near equals far.
float RwaFallOff(float distance, float nearDistance, float farDistance) {
    if (!(distance > nearDistance)) return 1.0f;  // NaN counts as near
    if (distance >= farDistance) return 0.0f;
    return (farDistance - distance) / (farDistance - nearDistance);
}

void RwaMixFrame(std::int16_t* out, RwaMixStats* stats) {
    for (float& a : g_mono) a = 0.0f;
    int mixed = 0, ended = 0;
    const int playing = RwaPlayingVoiceCount();
    for (int order = 0; order < playing && mixed < kRwaHardwareVoices; ++order) {
        RwaVirtualVoice& v = *RwaPlayingVoice(order);
        if (!v.wave || v.wave->frames == 0) continue;
        // Counted before the frequency check, so a voice held still keeps its hardware slot.
        ++mixed;
        // A frequency of 0 or less, or not finite, holds the voice still.
        if (!(v.freq > 0.0f) || !std::isfinite(v.freq)) continue;
        float dx = v.position[0] - g_listener[0], dy = v.position[1] - g_listener[1], dz = v.position[2] - g_listener[2];
        float gain = v.gain * RwaFallOff(std::sqrt(dx * dx + dy * dy + dz * dz), v.nearDistance, v.farDistance);
        if (!std::isfinite(gain)) gain = 0.0f;
        if (!MixVoice(v, gain)) g_ended[ended++] = &v;
    }
    // Voices are stopped only after the walk, so the playing list is not changed while it is being
    // indexed.
    for (int i = 0; i < ended; ++i) RwaVirtualVoiceStop(g_ended[i]);
    for (int i = 0; i < kRwaFrameSamples; ++i) g_accum[2 * i] = g_accum[2 * i + 1] = g_mono[i];
    if (g_streamHook) g_streamHook(g_accum, kRwaFrameSamples);
    for (int i = 0; i < kRwaFrameSamples; ++i) {
        float l = g_accum[2 * i], r = g_accum[2 * i + 1];
        if (g_speakerConfig == 2) l = r = 0.5f * (l + r);
        l = l > 32767.0f ? 32767.0f : (l < -32768.0f ? -32768.0f : l);
        r = r > 32767.0f ? 32767.0f : (r < -32768.0f ? -32768.0f : r);
        out[2 * i] = static_cast<std::int16_t>(std::lrint(l));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(r));
    }
    if (stats) {
        stats->mixed = mixed;
        // Playing voices passed over for want of a wave are included here.
        stats->unmixed = playing - mixed > 0 ? playing - mixed : 0;
    }
}

void RwaMixerSetListener(float x, float y, float z) {
    g_listener[0] = x;
    g_listener[1] = y;
    g_listener[2] = z;
}

void RwaMixerSetSpeakerConfig(int config) { g_speakerConfig = config; }
void RwaMixerSetStreamHook(RwaStreamMixHook hook) { g_streamHook = hook; }
