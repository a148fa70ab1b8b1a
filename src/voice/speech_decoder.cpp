/*
 * Turns one packed frame into 160 samples over two calls of 80, with halfFlag telling which half
 * is next. The first call builds the envelope and leaves the read cursor on the frame; the second
 * reads the same frame again, moves past it and keeps its pitch and voicing as the previous ones.
 * Each call lists sinusoids in the state, writes them into a 512-point spectrum and cross-fades
 * the inverse transform with the tail of the call before. The mixing path adds its talkers into
 * one spectrum and keeps that tail in the lead's mixTail.
 */
#include "voice/speech_decoder.h"

#include "voice/speech_numerics.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kLn2 = 0.69314718f;
const float kClassGain[6] = {3.7298565f, 3.6622577f, 3.5917907f, 3.5180564f, 3.4405525f, 3.3586347f};

// The frame's envelope: log2 amplitude and phase of 2^gain / A at 65
// points of the warped axis, formants sharpened.
void ComputeEnvelope(SpeechDecoderState& s) {
    const SpeechFrameParams& p = s.frame;
    float* k = s.reflection;
    k[0] = 0;
    for (int i = 1; i <= 12; ++i) k[i] = SpeechSinAt(SpeechAngleIndex(p.theta[i - 1]));
    float* a = s.predictor;
    SpeechStepUp(k, a);

    // c[n] first holds n times the cepstral coefficient, which keeps the recursion free of
    // divisions; c[0], the gain, never enters the sums because m stops at n - 1.
    float c[44];
    c[0] = p.gain;
    for (int n = 1; n <= 43; ++n) {
        float acc = n <= 12 ? -static_cast<float>(n) * a[n] : 0.0f;
        const int top = n - 1 < 12 ? n - 1 : 12;
        for (int m = 1; m <= top; ++m) acc -= a[m] * c[n - m];
        c[n] = acc;
    }
    for (int n = 1; n <= 43; ++n) c[n] *= 1.0f / (2 * kLn2 * static_cast<float>(n));

    // The two weights add to 2 and differ by 2 ln 2, so a single transform yields log2 amplitude
    // in the real part and phase in radians in the imaginary part.
    float x[128] = {};
    x[0] = c[0];
    for (int n = 1; n <= 43; ++n) {
        x[n] = 1.6931471f * c[n];
        x[128 - n] = 0.30685288f * c[n];
    }
    float re[65], im[65];
    for (int i = 0; i < 64; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
    }
    re[64] = im[64] = 0;
    SpeechRealFft(re, im, 128);
    float* l = s.amp;
    for (int j = 0; j < kSpeechEnvelopePoints; ++j) {
        l[j] = re[j];
        s.phase[j] = im[j];
    }

    // Formant sharpening against the envelope of the first coefficient alone.
    float l1 = l[0];
    for (int j = 1; j < 64; ++j) l1 = l[j] > l1 ? l[j] : l1;
    float product = 1;
    for (int i = 2; i <= 12; ++i) product *= 1 - k[i] * k[i];
    const float base = p.gain - 0.5f * SpeechFastLog2(product);
    float t[5];
    for (int m = 0; m < 5; ++m) t[m] = base - 0.5f * SpeechFastLog2(1 + k[1] * k[1] - 2 * k[1] * SpeechCosAt(32 * m));
    for (int j = 1; j < 64; ++j) {
        const int seg = j / 16;
        const float b = t[seg] + static_cast<float>(j % 16) / 16 * (t[seg + 1] - t[seg]);
        float delta = (l[j] - b) * 0.5f;
        // In log2 units the limits mean at most halving a valley and raising a peak by a factor of
        // 1.2.
        if (delta < -1.0f) delta = -1.0f;
        if (delta > 0.2630344f) delta = 0.2630344f;
        if (j < 16) delta *= static_cast<float>(j) / 16;
        l[j] += delta;
    }
    float top = l[0];
    for (int j = 1; j < 64; ++j) top = l[j] > top ? l[j] : top;
    for (int j = 0; j < 64; ++j) l[j] += l1 - top;
}

// Maps a bin of the 512-point spectrum to a point of the warped envelope: bin 64 gives 81.25 / 4,
// about 20.3.
float WarpedPoint(float x) {
    const float w = x > 97 ? x * (1.4023438f - 0.0016021727f * x) + 1.7890625f : 1.2695313f * x;
    return w * 0.25f;
}

float Interpolate(const float* v, int j, float u) { return v[j] + u * (v[j + 1] - v[j]); }

// Synthesis steps up to the normalised components, in the state.
void MakeComponents(SpeechDecoderState& s, float pitch, float voicing, float d) {
    const float f = 512.0f / pitch;
    int k = static_cast<int>(pitch * 0.5f);
    // Keeps the last harmonic under bin 256: pitch 100 gives f = 5.12 and k = 50, which rounds to
    // 256, so k becomes 49.
    if (static_cast<int>(static_cast<float>(k) * f + 0.5f) >= 256) --k;
    if (k > 100) k = 100;
    if (k < 1) k = 1;
    // When there is noise, each harmonic is split into h lines; k * h stays within 100, so the
    // component arrays hold them.
    const int h = voicing < 1 ? 100 / k : 1;
    int voiced = static_cast<int>(voicing * pitch * 0.5f);
    if (voiced > k) voiced = k;
    if (voiced < 0) voiced = 0;

    const int cls = pitch > 96 ? 0 : pitch > 88 ? 1 : pitch > 80 ? 2 : pitch > 72 ? 3 : pitch > 64 ? 4 : 5;
    // Halving the line spacing lowers each noise line by half a log2 unit, which keeps the noise
    // power independent of h.
    const float lift = kClassGain[cls] + 0.5f * SpeechFastLog2(f / static_cast<float>(h)) - 5.0453186f;

    s.amp[64] = s.amp[63];
    s.phase[64] = s.phase[63];

    // Advances the fundamental's phase over 80 samples at the mean of the old and new spacing;
    // dropping whole turns is harmless because harmonics multiply it by integers.
    s.phase0 += (f + s.prevSpacing) * (kSpeechPi / 512) * 80;
    s.phase0 -= kTwoPi * std::round(s.phase0 / kTwoPi);
    s.prevSpacing = f;

    float amplitude[100], phase[100];
    float dispersion = 1.0f / kSpeechPi;
    const int spread = static_cast<int>(0.1875f * pitch);
    for (int i = 0; i < k; ++i) {
        const float x = static_cast<float>(i + 1) * f;
        const float w = WarpedPoint(x);
        int j = static_cast<int>(w);
        float u = w - static_cast<float>(j);
        if (j >= 64) {
            j = 63;
            u = 1;
        }
        if (j < 0) {
            j = 0;
            u = 0;
        }
        const float lp = Interpolate(s.prevAmp, j, u), fp = Interpolate(s.prevPhase, j, u);
        const float lc = Interpolate(s.amp, j, u), fc = Interpolate(s.phase, j, u);
        amplitude[i] = lp + d * (lc - lp);
        phase[i] = fp + d * (fc - fp);
        if (i >= voiced) amplitude[i] += lift;
        phase[i] += static_cast<float>(i + 1) * s.phase0;
        if (i >= spread) dispersion += 1.0f / (20 * kSpeechPi);
        if ((i & 1) == 0) phase[i] += dispersion;
        amplitude[i] = SpeechFastExp2(amplitude[i]);
    }

    const int count = k * h;
    for (int i = 0; i < k; ++i) {
        for (int q = i * h; q < i * h + h; ++q) {
            // A voiced harmonic uses only its last line, since (q + 1) * f / h equals (i + 1) * f
            // there.
            const bool filled = i >= voiced || q == i * h + h - 1;
            s.compAmp[q] = filled ? amplitude[i] : 0.0f;
            s.compPhase[q] = filled ? phase[i] : 0.0f;
        }
    }
    for (int q = voiced * h; q < count; ++q) {
        s.seed = SpeechRandom(s.seed);
        s.compPhase[q] = static_cast<float>(s.seed) * (kTwoPi / 2147483648.0f);
    }
    // The sum of the amplitudes is the highest peak the sinusoids can reach together, so this
    // scaling bounds the half before any mix gain is applied.
    double sum = 0;
    for (int q = 0; q < count; ++q) sum += s.compAmp[q];
    if (sum > 32767) {
        const double scale = 32767 / sum;
        for (int q = 0; q < count; ++q) s.compAmp[q] = static_cast<float>(s.compAmp[q] * scale);
    }
    s.compCount = count;
    s.compSpacing = f / static_cast<float>(h);
}

// Chooses the half's values, synthesises, and moves the position.
void SynthesiseHalf(SpeechDecoderState& s) {
    // From position 80, the first call blends both envelopes equally and takes the first-half
    // values; the second, at 160, uses d = 1 and the frame's own values, then returns to 80.
    if (s.position <= 160) {
        const float d = s.position / 160;
        const bool firstHalfValues = d < 0.75f;
        MakeComponents(s, firstHalfValues ? s.frame.firstHalfPitch : s.frame.pitch,
                       firstHalfValues ? s.frame.firstHalfVoicing : s.frame.voicing, d);
    } else {
        s.compCount = 0;
    }
    s.position += 80;
    if (!s.halfFlag && s.position > 160) s.position -= 160;
}

void WriteComponents(const SpeechDecoderState& s, float gain, bool add, float* re, float* im) {
    for (int q = 0; q < s.compCount; ++q) {
        int bin = static_cast<int>(static_cast<float>(q + 1) * s.compSpacing + 0.5f);
        if (bin < 0 || bin > 256) continue;
        const int idx = SpeechAngleIndex(s.compPhase[q]);
        const float a = 0.5f * s.compAmp[q] * gain;
        const float vr = a * SpeechCosAt(idx), vi = a * SpeechSinAt(idx);
        if (add) {
            re[bin] += vr;
            im[bin] += vi;
        } else {
            re[bin] = vr;
            im[bin] = vi;
        }
    }
    // Bins 0 and 256 of a real signal carry no imaginary part.
    im[0] = 0;
    im[256] = 0;
}

void Unpacked(float* re, float* im, float* y) {
    SpeechRealIfft(re, im, 512);
    for (int n = 0; n < 256; ++n) {
        y[2 * n] = re[n];
        y[2 * n + 1] = im[n];
    }
}

// Reads and dequantises the frame at the cursor; the first call of a frame
// also builds its envelope and puts the cursor back.
void BeginCall(SpeechDecoderState& s, SpeechStream& stream, std::uint16_t& pos, std::uint8_t& bit) {
    // Both calls dequantise against the same previous pitch and voicing, which change only after
    // the second, so the two halves see identical parameters.
    pos = stream.readPos;
    bit = stream.readBit;
    SpeechFrameIndices indices;
    SpeechUnpackFrame(stream, indices);
    SpeechDequantise(indices, s.prevPitch, s.prevVoicing, s.frame);
    if (s.halfFlag) {
        ComputeEnvelope(s);
        std::memset(s.mixTail, 0, sizeof s.mixTail);
    }
}

void EndCall(SpeechDecoderState& s, SpeechStream& stream, std::uint16_t pos, std::uint8_t bit, float* extra) {
    stream.produced = kSpeechHalfSamples;
    if (extra) {
        extra[0] = s.frame.gain;
        // Predictor and reflection values are written on the first call only; the second refreshes
        // the gain alone. The flag must therefore be tested before it flips.
        if (s.halfFlag) {
            for (int i = 0; i < 12; ++i) extra[1 + i] = s.predictor[i];
            for (int i = 0; i < 12; ++i) extra[13 + i] = s.reflection[i + 1];
        }
    }
    if (s.halfFlag) {
        s.halfFlag = 0;
        stream.readPos = pos;
        stream.readBit = bit;
    } else {
        s.halfFlag = 1;
        s.prevPitch = s.frame.pitch;
        s.prevVoicing = s.frame.voicing;
    }
    // After the first call this makes both envelopes equal, so the second half plays the current
    // one whatever d is.
    std::memcpy(s.prevAmp, s.amp, sizeof s.prevAmp);
    std::memcpy(s.prevPhase, s.phase, sizeof s.prevPhase);
}

}  // namespace

std::int16_t SpeechToSample(float value) {
    const float v = value + 0.5f;
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(static_cast<int>(v));
}

void SpeechDecoderInit(SpeechDecoderState& s) {
    std::memset(&s, 0, sizeof s);
    s.prevSpacing = 5.0f;
    s.mixGain = 1.0f;
    // Position 80 and halfFlag 1 belong together: they start the first frame on its first half.
    s.position = 80.0f;
    s.halfFlag = 1;
    s.seed = 1;
    s.prevPitch = 100.0f;
}

void SpeechDecoderDecode(SpeechDecoderState& s, SpeechStream& stream, float* extra) {
    std::uint16_t pos;
    std::uint8_t bit;
    BeginCall(s, stream, pos, bit);
    SynthesiseHalf(s);
    float re[257] = {}, im[257] = {};
    WriteComponents(s, 1.0f, false, re, im);
    float y[512];
    Unpacked(re, im, y);
    for (int n = 0; n < kSpeechHalfSamples; ++n) {
        const float fade = static_cast<float>(n) / 80;
        // The synthesis repeats every 512 samples, so y[432..511] are the 80 samples just before
        // y[0]. The old tail fades out against them and y[0..79] becomes the next tail; at n = 20
        // the result is 3/4 old and 1/4 new.
        stream.samples[n] = SpeechToSample(s.tail[n] * (1 - fade) + y[432 + n] * fade);
        s.tail[n] = y[n];
    }
    EndCall(s, stream, pos, bit, extra);
}

void SpeechDecoderDecodeMix(SpeechDecoderState* const* states, SpeechStream* const* streams, float* const* extras,
                            int talkers) {
    SpeechDecoderState& lead = *states[0];
    std::int16_t* out = streams[0]->samples;
    // The lead's tail goes out before the talkers' work replaces it.
    for (int n = 0; n < kSpeechHalfSamples; ++n) out[n] = SpeechToSample(lead.mixTail[n]);
    std::uint16_t pos[4];
    std::uint8_t bit[4];
    float re[257] = {}, im[257] = {};
    for (int t = 0; t < talkers; ++t) {
        SpeechDecoderState& s = *states[t];
        BeginCall(s, *streams[t], pos[t], bit[t]);
        // Clears each talker's mix tail; only the lead's is filled again below, so a talker that
        // takes the lead in the next mix starts from silence.
        std::memset(s.mixTail, 0, sizeof s.mixTail);
        SynthesiseHalf(s);
        WriteComponents(s, s.mixGain, t > 0, re, im);
    }
    float y[512];
    Unpacked(re, im, y);
    for (int n = 0; n < kSpeechHalfSamples; ++n) {
        const float fade = static_cast<float>(n) / 80;
        out[n] = SpeechToSample(static_cast<float>(out[n]) * (1 - fade) + y[432 + n] * fade);
        lead.mixTail[n] = y[n];
    }
    for (int t = 0; t < talkers; ++t) EndCall(*states[t], *streams[t], pos[t], bit[t], extras ? extras[t] : nullptr);
}
