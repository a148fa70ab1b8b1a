/*
 * Turns speech parameters into a 64-bit frame and back. Encoding runs SpeechQuantise to choose
 * table indices and then SpeechPackFrame to write them as bit fields; decoding runs the inverse
 * steps in reverse order. The twelve theta values travel as six pairs, each after the first
 * predicted from pairs already quantised, so both directions must handle the pairs in ascending
 * order. What links one frame to the next is the stream's cursors and the previous pitch and
 * voicing level, which the caller keeps and passes in.
 */
#include "voice/speech_frame.h"

#include "voice/speech_tables.h"

#include <cmath>

// The widths add up to 64. Entry 0 is the gain, 1 the voicing, 2 the pitch; entries 3 to 14 are
// the six theta pairs, two fields each, and the last two pairs have no second stage, hence their
// zero widths. Both pack and unpack walk this table, so its order is the bit layout.
const int kSpeechFieldWidth[kSpeechFieldCount] = {6, 4, 8, 5, 5, 5, 4, 5, 3, 5, 2, 5, 0, 5, 0, 1, 1};

namespace {

std::uint16_t NextByte(std::uint16_t pos, std::uint16_t length) {
    ++pos;
    return pos >= length ? 0 : pos;
}

// Works for widths up to 8, so a field touches two bytes at most. With writeBit 6 and width 4, the
// low two bits land in bits 6 and 7, the high two start the next byte, and writeBit becomes 2.
void WriteField(SpeechStream& s, std::uint32_t value, int width) {
    if (width == 0) return;
    value &= (1u << width) - 1;
    std::uint8_t& byte = s.bytes[s.writePos];
    const int bit = s.writeBit;
    // A field starting a byte owns it whole, so stale bits never survive.
    if (bit == 0) {
        byte = static_cast<std::uint8_t>(value);
    } else {
        byte = static_cast<std::uint8_t>(byte | (value << bit));
    }
    const int end = bit + width;
    if (end > 8) {
        const std::uint16_t next = NextByte(s.writePos, s.length);
        // Plain assignment, not OR: the spill is the first content of the next byte and clears
        // what the ring held there before.
        s.bytes[next] = static_cast<std::uint8_t>(value >> (8 - bit));
        s.writePos = next;
        s.writeBit = static_cast<std::uint8_t>(end - 8);
    } else if (end == 8) {
        s.writePos = NextByte(s.writePos, s.length);
        s.writeBit = 0;
    } else {
        s.writeBit = static_cast<std::uint8_t>(end);
    }
}

// Mirrors WriteField's cursor steps exactly; any difference in the wrap or spill would shift the
// fields that follow.
std::uint32_t ReadField(SpeechStream& s, int width) {
    if (width == 0) return 0;
    const int bit = s.readBit;
    std::uint32_t value = static_cast<std::uint32_t>(s.bytes[s.readPos]) >> bit;
    const int end = bit + width;
    if (end > 8) {
        const std::uint16_t next = NextByte(s.readPos, s.length);
        value |= static_cast<std::uint32_t>(s.bytes[next]) << (8 - bit);
        s.readPos = next;
        s.readBit = static_cast<std::uint8_t>(end - 8);
    } else if (end == 8) {
        s.readPos = NextByte(s.readPos, s.length);
        s.readBit = 0;
    } else {
        s.readBit = static_cast<std::uint8_t>(end);
    }
    // The shifted bytes still carry bits of the neighbouring fields above this one, so they are
    // masked off last.
    return value & ((1u << width) - 1);
}

float Square(float x) { return x * x; }

float Dist2(const float* a, const float* b) { return Square(a[0] - b[0]) + Square(a[1] - b[1]); }

int Nearest2(const float (*book)[2], int count, const float* x) {
    int best = 0;
    float bestD = Dist2(book[0], x);
    for (int i = 1; i < count; ++i) {
        const float d = Dist2(book[i], x);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// cb1[f] + T_f^-1(q)
void Reconstruct(const SpeechTwoStageBook& b, int f, const float* q, float* out) {
    // T_f is a rotation with scaling, [c s; -s c], so its inverse is the transpose divided by c*c
    // + s*s. With c = 0 and s = 2, the offset (4, 0) was mapped to (0, -8), and this maps it back
    // to (4, 0). A zero transform yields the first-stage entry alone.
    const float c = b.transform[f][0], s = b.transform[f][1];
    const float n = c * c + s * s;
    const float inv = n > 0 ? 1.0f / n : 0.0f;
    out[0] = b.first[f][0] + (c * q[0] - s * q[1]) * inv;
    out[1] = b.first[f][1] + (s * q[0] + c * q[1]) * inv;
}

// Takes the quantised level, which both sides know, so encoder and decoder select the same
// codebook set without spending a bit on it.
int SetOfLevel(float level) { return level > kSpeechVoicedLevel ? kSpeechVoicedSet : kSpeechUnvoicedSet; }

}  // namespace

void SpeechPackFrame(const SpeechFrameIndices& frame, SpeechStream& stream) {
    if (stream.length != kSpeechFrameBytes || stream.writeBit == 0) {
        for (int i = 0; i < kSpeechFieldCount; ++i) WriteField(stream, frame.field[i], kSpeechFieldWidth[i]);
        return;
    }
    // A ring of exactly one frame, written from inside a byte: the frame's
    // end meets its start in one byte, where a field's spill would clear the
    // first field. It is packed from bit 0 and turned into place whole; the
    // cursor comes round to where it was.
    std::uint8_t packed[kSpeechFrameBytes] = {};
    SpeechStream local{};
    local.bytes = packed;
    local.length = kSpeechFrameBytes;
    for (int i = 0; i < kSpeechFieldCount; ++i) WriteField(local, frame.field[i], kSpeechFieldWidth[i]);
    std::uint64_t bits = 0;
    for (int b = 0; b < kSpeechFrameBytes; ++b) bits |= static_cast<std::uint64_t>(packed[b]) << (8 * b);
    // writeBit is 1 to 7 here and writePos below 8, so the shift stays within 1 to 63 and neither
    // shift of the rotation reaches the undefined 64. Byte 2, bit 3 gives 19.
    const unsigned shift = 8u * stream.writePos + stream.writeBit;
    bits = bits << shift | bits >> (64u - shift);
    for (int b = 0; b < kSpeechFrameBytes; ++b) stream.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
}

void SpeechUnpackFrame(SpeechStream& stream, SpeechFrameIndices& frame) {
    for (int i = 0; i < kSpeechFieldCount; ++i) frame.field[i] = ReadField(stream, kSpeechFieldWidth[i]);
}

int SpeechNearestLevel(const float* levels, int count, float value) {
    int best = 0;
    float bestD = Square(levels[0] - value);
    for (int i = 1; i < count; ++i) {
        const float d = Square(levels[i] - value);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

int SpeechPitchIndex(float pitch) {
    float p = pitch;
    // Written as a negated comparison so that a NaN also becomes the minimum pitch before the
    // logarithm.
    if (!(p >= kSpeechMinPitch)) p = kSpeechMinPitch;
    if (p > kSpeechMaxPitch) p = kSpeechMaxPitch;
    // The scale is logarithmic and runs downwards: longer periods get smaller indices.
    const float a = std::round((kSpeechPitchLogMax - std::log(p)) * kSpeechPitchScale);
    if (a < 0) return 0;
    if (a > 255) return 255;
    return static_cast<int>(a);
}

float SpeechPitchOfIndex(int index) { return std::exp(kSpeechPitchLogMax - static_cast<float>(index) * kSpeechPitchStep); }

// Pitches within a ratio of about 0.8 to 1.25 are averaged, so 100 and 120 give 110. Otherwise
// averaging would give a period belonging to neither frame, and the more strongly voiced frame's
// pitch wins, the current one on a tie.
float SpeechFirstHalfPitch(float prevPitch, float pitch, float prevVoicing, float voicing) {
    if (0.79999995f * prevPitch <= pitch && pitch <= 1.25f * prevPitch) return (prevPitch + pitch) * 0.5f;
    const float e = voicing < prevVoicing ? prevPitch : pitch;
    const float m = voicing > prevVoicing ? voicing : prevVoicing;
    // A short period with weak voicing gives way to the longer one. For pitches 20 and 60 with
    // voicings 0.05 and 0, e is 20 and m * e / 2 is 0.5, so 60 is returned.
    if (e < 30 && m * e * 0.5f < 1) return prevPitch > pitch ? prevPitch : pitch;
    return e;
}

void SpeechPredictPair(const SpeechCodebooks& books, int set, int pair, const float* r, float* p) {
    // Pair 0 has no predictor, hence the offset by one. The matrix is stored row by row with 2
    // rows and 2 * pair columns, one column for each earlier value.
    const float* m = books.prediction[set][pair - 1];
    const int cols = 2 * pair;
    for (int row = 0; row < 2; ++row) {
        float acc = 0;
        for (int c = 0; c < cols; ++c) acc += m[row * cols + c] * r[c];
        p[row] = acc;
    }
}

void SpeechQuantisePair(const SpeechCodebooks& books, int set, int j, int candidates, float* t,
                        std::uint32_t* fields) {
    // listF and listD hold two entries, so the width is forced into 1 to 2.
    if (candidates < 1) candidates = 1;
    if (candidates > 2) candidates = 2;
    // The last two pairs use one stage; the second field is set to zero and has no bits in the
    // frame.
    if (j >= 4) {
        const float(*book)[2] = books.single[j - 4];
        const int f = Nearest2(book, kSpeechSingleStageSize, t);
        fields[0] = static_cast<std::uint32_t>(f);
        fields[1] = 0;
        t[0] = book[f][0];
        t[1] = book[f][1];
        return;
    }
    const SpeechTwoStageBook& b = books.Book(set, j);
    // The nearest first-stage entries; of equal distances the later ranks first.
    int listF[2] = {0, 0};
    float listD[2] = {INFINITY, INFINITY};
    for (int f = 0; f < kSpeechFirstStageSize; ++f) {
        const float d = Dist2(b.first[f], t);
        // Skips whatever cannot beat the worst entry kept; a NaN distance fails the comparison too
        // and never enters the list.
        if (!(d < listD[candidates - 1])) continue;
        int at = 0;
        while (at < candidates - 1 && listD[at] < d) ++at;
        for (int k = candidates - 1; k > at; --k) {
            listD[k] = listD[k - 1];
            listF[k] = listF[k - 1];
        }
        listD[at] = d;
        listF[at] = f;
    }
    // The first-stage entry nearest to the target need not give the smallest error once the second
    // stage is added, so each listed entry is completed and the final errors are compared.
    float bestErr = INFINITY;
    float bestM[2] = {b.first[listF[0]][0], b.first[listF[0]][1]};
    int bestF = listF[0], bestG = 0;
    for (int c = 0; c < candidates; ++c) {
        const int f = listF[c];
        const float d0 = t[0] - b.first[f][0], d1 = t[1] - b.first[f][1];
        const float cf = b.transform[f][0], sf = b.transform[f][1];
        // The residual is moved into the space of the second-stage book. Transforms differ between
        // first-stage entries, so distances there are not comparable, and the error below is
        // measured after mapping back.
        const float u[2] = {cf * d0 + sf * d1, -sf * d0 + cf * d1};
        const float(*book)[2] = books.UsesBookB(set, j, f) ? b.bookB : b.bookA;
        const int g = Nearest2(book, kSpeechSecondStageSize[j], u);
        float m[2];
        Reconstruct(b, f, book[g], m);
        const float err = Dist2(t, m);
        if (err < bestErr) {
            bestErr = err;
            bestF = f;
            bestG = g;
            bestM[0] = m[0];
            bestM[1] = m[1];
        }
    }
    fields[0] = static_cast<std::uint32_t>(bestF);
    fields[1] = static_cast<std::uint32_t>(bestG);
    t[0] = bestM[0];
    t[1] = bestM[1];
}

void SpeechQuantiseTheta(float* r, int set, int candidates, std::uint32_t* fields, const SpeechCodebooks& books) {
    for (int j = 0; j < 6; ++j) {
        float p[2] = {0, 0};
        // r already holds quantised values for the earlier pairs, because this loop overwrites
        // them. Predicting from them, not from the measured values, gives the same prediction the
        // decoder forms and keeps errors from piling up across pairs.
        if (j > 0) SpeechPredictPair(books, set, j, r, p);
        float t[2] = {r[2 * j] - p[0], r[2 * j + 1] - p[1]};
        SpeechQuantisePair(books, set, j, candidates, t, &fields[2 * j]);
        r[2 * j] = t[0] + p[0];
        r[2 * j + 1] = t[1] + p[1];
    }
}

void SpeechDequantiseTheta(const std::uint32_t* fields, int set, float* r, const SpeechCodebooks& books) {
    for (int j = 0; j < 6; ++j) {
        float q[2];
        const int f = static_cast<int>(fields[2 * j] & 31);
        if (j < 4) {
            const SpeechTwoStageBook& b = books.Book(set, j);
            // The mask keeps the index inside the book and relies on the second-stage sizes being
            // powers of two.
            const int g = static_cast<int>(fields[2 * j + 1]) & (kSpeechSecondStageSize[j] - 1);
            const float(*book)[2] = books.UsesBookB(set, j, f) ? b.bookB : b.bookA;
            Reconstruct(b, f, book[g], q);
        } else {
            q[0] = books.single[j - 4][f][0];
            q[1] = books.single[j - 4][f][1];
        }
        float p[2] = {0, 0};
        if (j > 0) SpeechPredictPair(books, set, j, r, p);
        r[2 * j] = q[0] + p[0];
        r[2 * j + 1] = q[1] + p[1];
    }
}

void SpeechQuantise(SpeechFrameParams& params, float& prevLevel, int candidates, SpeechFrameIndices& out,
                    const SpeechCodebooks& books) {
    const int n = SpeechNearestLevel(kSpeechVoicingLevel, kSpeechVoicingLevels, params.voicing);
    const float level = kSpeechVoicingLevel[n];
    // One bit tells whether the first half takes this frame's level or the previous one, whichever
    // is nearer to the measured value; a tie keeps the previous. For a measured 0.7 between a
    // previous level of 0.2 and a new one of 0.8, 0.01 < 0.25 sets the flag, which adds 8 to the
    // index.
    const bool flag = Square(level - params.firstHalfVoicing) < Square(prevLevel - params.firstHalfVoicing);
    out.field[1] = static_cast<std::uint32_t>(n + (flag ? 8 : 0));
    params.firstHalfVoicing = flag ? level : prevLevel;
    params.voicing = level;

    const int a = SpeechPitchIndex(params.pitch);
    out.field[2] = static_cast<std::uint32_t>(a);
    params.pitch = SpeechPitchOfIndex(a);

    const int g = SpeechNearestLevel(kSpeechGainLevel, kSpeechGainLevels, params.gain);
    out.field[0] = static_cast<std::uint32_t>(g);
    params.gain = kSpeechGainLevel[g];

    // Chosen after the voicing is quantised, since the mean, the books and the predictors depend
    // on the set.
    const int set = SetOfLevel(level);
    float r[12];
    for (int i = 0; i < 12; ++i) r[i] = params.theta[i] - books.mean[set][i];
    SpeechQuantiseTheta(r, set, candidates, &out.field[3], books);
    for (int i = 0; i < 12; ++i) params.theta[i] = r[i] + books.mean[set][i];

    out.field[15] = 0;
    out.field[16] = 0;
    // Must come last: the first-half decision above still needs the previous frame's level.
    prevLevel = level;
}

void SpeechDequantise(const SpeechFrameIndices& frame, float prevPitch, float prevLevel, SpeechFrameParams& out,
                      const SpeechCodebooks& books) {
    const std::uint32_t n = frame.field[1];
    const float level = kSpeechVoicingLevel[n & 7];
    out.voicing = level;
    out.firstHalfVoicing = (n & 8) ? level : prevLevel;
    float pitch = SpeechPitchOfIndex(static_cast<int>(frame.field[2] & 255));
    if (pitch < kSpeechMinPitch) pitch = kSpeechMinPitch;
    if (pitch > kSpeechMaxPitch) pitch = kSpeechMaxPitch;
    out.pitch = pitch;
    // The first-half pitch has no field of its own; it is derived from the two pitches and voicing
    // levels, so prevPitch and prevLevel must be the values of the frame just before.
    out.firstHalfPitch = SpeechFirstHalfPitch(prevPitch, pitch, prevLevel, level);
    out.gain = kSpeechGainLevel[frame.field[0] & 63];
    const int set = SetOfLevel(level);
    float r[12];
    SpeechDequantiseTheta(&frame.field[3], set, r, books);
    for (int i = 0; i < 12; ++i) out.theta[i] = r[i] + books.mean[set][i];
}
