/*
 * Finds where each stretch of a spoken signal turns up in a recording and measures how well it
 * survived. The spoken frames are split into utterances, and each is placed by correlating
 * loudness envelopes, first as a whole and then in half-second blocks around that delay. A prefix
 * sum over the recording's exact silences, built once beforehand, tells which frames fell into
 * gaps. Each block is measured on a masked copy of the spoken signal, and the block results are
 * merged into one set of figures per utterance.
 */
#include "speechsignal/heard_utterances.h"

#include <algorithm>
#include <cmath>

namespace {

// The units differ: kStep and kGap count samples at 8000 Hz, the other two count 20 ms frames. The
// three values of 40 therefore stand for 5 ms, 800 ms and 5 ms.
constexpr long kStep = 40;      // envelope step, 5 ms
constexpr long kJoinFrames = 40;  // silences shorter than the 800 ms hangover stay inside
constexpr long kBlockFrames = 25;  // half a second
constexpr long kGap = 40;          // exact silence this long is a gap in the output

// RMS of kStep samples from `at`; 0 outside the signal.
double Rms(const std::vector<std::int16_t>& x, long at) {
    if (at < 0 || at + kStep > static_cast<long>(x.size())) return 0;
    double s = 0;
    for (long i = 0; i < kStep; ++i) {
        const double v = x[static_cast<std::size_t>(at + i)];
        s += v * v;
    }
    return std::sqrt(s / kStep);
}

// Pearson correlation of the spoken envelope a with the heard envelope at this delay. Subtracting
// the means and dividing by the spreads makes it ignore a constant gain, so a quieter recording
// lines up as well. The tiny term keeps a flat envelope from dividing by zero; its score is 0.
double Correlation(const std::vector<double>& a, const std::vector<std::int16_t>& heard, long from, long delay) {
    const long n = static_cast<long>(a.size());
    std::vector<double> b(static_cast<std::size_t>(n));
    double ma = 0, mb = 0;
    for (long k = 0; k < n; ++k) {
        b[static_cast<std::size_t>(k)] = Rms(heard, from + k * kStep + delay);
        ma += a[static_cast<std::size_t>(k)];
        mb += b[static_cast<std::size_t>(k)];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (long k = 0; k < n; ++k) {
        const double da = a[static_cast<std::size_t>(k)] - ma, db = b[static_cast<std::size_t>(k)] - mb;
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    return sab / std::sqrt(saa * sbb + 1e-30);
}

// The delay in [lo, hi] that best lines the spoken samples [from, to) up
// with the heard ones: in envelope steps, then to the sample.
long BestDelay(const SpeechSignal& spoken, const std::vector<std::int16_t>& heard, long from, long to, long lo,
               long hi) {
    std::vector<double> a;
    for (long at = from; at + kStep <= to; at += kStep) a.push_back(Rms(spoken.samples, at));
    if (lo < 0) lo = 0;
    // With fewer than two steps the envelope has no shape to match, so the lowest allowed delay is
    // returned.
    if (a.size() < 2 || hi < lo) return lo;
    long best = lo;
    double bestScore = -2;
    for (long d = lo; d <= hi; d += kStep) {
        const double c = Correlation(a, heard, from, d);
        // The comparison is strict, so of equal scores the smallest delay wins; a wholly silent
        // recording gives lo.
        if (c > bestScore) {
            bestScore = c;
            best = d;
        }
    }
    const long coarse = best;
    // The score carries over from the coarse pass, so a fine delay must beat it. For a range of 0
    // to 8000 this takes 201 coarse tries and at most 81 fine ones, in place of 8001.
    for (long d = coarse - kStep; d <= coarse + kStep; ++d) {
        if (d < lo || d > hi) continue;
        const double c = Correlation(a, heard, from, d);
        if (c > bestScore) {
            bestScore = c;
            best = d;
        }
    }
    return best;
}

}  // namespace

std::vector<HeardUtterance> SpeechHeardUtterances(const SpeechSignal& spoken, const std::vector<std::int16_t>& heard,
                                                  long maxDelay) {
    std::vector<HeardUtterance> out;
    const long frames = static_cast<long>(spoken.frames.size());
    // Where the listener's output ran dry: exact silence of kGap samples or
    // more, counted in a prefix sum so a window can ask at once.
    const long n = static_cast<long>(heard.size());
    // gapBefore[i] counts the samples before i that belong to gaps. If the only gap is 40 zeros
    // from sample 100 on, entry 100 is 0 and entry 140 is 40.
    std::vector<long> gapBefore(static_cast<std::size_t>(n + 1), 0);
    for (long i = 0; i < n;) {
        long j = i;
        while (j < n && heard[static_cast<std::size_t>(j)] == 0) ++j;
        const bool gap = j - i >= kGap;
        for (long k = i; k < j; ++k) gapBefore[static_cast<std::size_t>(k + 1)] = gapBefore[static_cast<std::size_t>(k)] + gap;
        // A sample that is not zero copies the count and moves on by one; without this step i
        // would never advance.
        if (j == i) {
            gapBefore[static_cast<std::size_t>(i + 1)] = gapBefore[static_cast<std::size_t>(i)];
            ++j;
        }
        i = j;
    }
    // True when a sample of [from, to) lies in a gap. Both ends are clamped to the recording, so a
    // window wholly outside it counts as no gap.
    auto inGap = [&](long from, long to) {
        from = from < 0 ? 0 : from > n ? n : from;
        to = to < 0 ? 0 : to > n ? n : to;
        return gapBefore[static_cast<std::size_t>(to)] - gapBefore[static_cast<std::size_t>(from)] > 0;
    };
    long f = 0;
    while (f < frames) {
        while (f < frames && spoken.frames[static_cast<std::size_t>(f)].kind == SpeechSignalKind::Silence) ++f;
        if (f >= frames) break;
        const long first = f;
        long last = f;
        long quiet = 0;
        for (; f < frames; ++f) {
            if (spoken.frames[static_cast<std::size_t>(f)].kind == SpeechSignalKind::Silence) {
                // Silence ends the utterance only at its 40th frame in a row: 39 silent frames
                // between two words keep them together. last moves only on frames with sound, so
                // trailing silence is left out.
                if (++quiet >= kJoinFrames) break;
            } else {
                quiet = 0;
                last = f + 1;
            }
        }
        const long from = first * kSpeechSignalFrame;
        const long to = last * kSpeechSignalFrame;
        // Stretches under 160 samples are skipped. f already stands past the stretch, so the loop
        // still advances.
        if (to - from < 4 * kStep) continue;
        const long delay = BestDelay(spoken, heard, from, to, 0, maxDelay);
        // A listener whose output stalled hears the rest of an utterance
        // later: each half-second block is lined up near the utterance's delay.
        HeardUtterance u;
        u.firstFrame = first;
        u.frames = last - first;
        u.quality.delay = static_cast<int>(delay);
        std::vector<double> f0Medians;
        double within = 0, level = 0;
        int levelFrames = 0;
        for (long b = first; b < last; b += kBlockFrames) {
            const long e = b + kBlockFrames < last ? b + kBlockFrames : last;
            // The search covers one second either side of the utterance's delay. BestDelay raises
            // a negative lower end to 0.
            const long d = BestDelay(spoken, heard, b * kSpeechSignalFrame, e * kSpeechSignalFrame,
                                     delay - kSpeechSignalRate, delay + kSpeechSignalRate);
            // The mask is a fresh copy for each block, because the loop below overwrites the frame
            // kinds. Relabelling frames as silence confines the measurement to this block and
            // leaves out those in gaps.
            SpeechSignal covered = spoken;
            for (long k = 0; k < frames; ++k) {
                // The frame's middle is shifted by the block's delay, and the 512 samples around
                // it are tested for a gap.
                const long centre = k * kSpeechSignalFrame + kSpeechSignalFrame / 2 + (d < 0 ? 0 : d);
                const bool inside = k >= b && k < e;
                // Counted before the relabelling below, which would hide the frame's own kind.
                // Frames that were silent when spoken do not count as lost.
                if (inside && covered.frames[static_cast<std::size_t>(k)].kind != SpeechSignalKind::Silence &&
                    inGap(centre - 256, centre + 256))
                    ++u.gapFrames;
                if (!inside || inGap(centre - 256, centre + 256))
                    covered.frames[static_cast<std::size_t>(k)].kind = SpeechSignalKind::Silence;
            }
            const SpeechQuality q = SpeechQualityMeasure(covered, heard, static_cast<int>(d < 0 ? 0 : d));
            u.quality.voicedFrames += q.voicedFrames;
            // Shares are weighted by voiced frames: 0.9 over 10 frames and 0.5 over 30 merge to 24
            // / 40 = 0.6. The levels are weighted by active frames in the same way.
            within += q.f0Within5 * q.voicedFrames;
            if (q.voicedFrames > 0) f0Medians.push_back(q.f0MedianError);
            u.quality.activeFrames += q.activeFrames;
            level += q.levelMedianDb * q.activeFrames;
            levelFrames += q.activeFrames;
        }
        u.quality.f0Within5 = u.quality.voicedFrames ? within / u.quality.voicedFrames : 0;
        std::sort(f0Medians.begin(), f0Medians.end());
        // With an even number of blocks this takes the upper of the two middle values: index 2 of
        // 4. Blocks without voiced frames were never added.
        u.quality.f0MedianError = f0Medians.empty() ? 0 : f0Medians[f0Medians.size() / 2];
        u.quality.levelMedianDb = levelFrames ? level / levelFrames : 0;
        out.push_back(u);
    }
    return out;
}
