#include "speechtrain/speech_trainer.h"

#include "speechsignal/speech_signal.h"
#include "voice/speech_encoder.h"
#include "voice/speech_frame.h"
#include "voice/speech_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Point = std::array<float, 2>;

struct Bounds {
    float lo, hi;
    Point Clamp(Point p) const { return {std::clamp(p[0], lo, hi), std::clamp(p[1], lo, hi)}; }
};

float Dist(const Point& a, const Point& b) {
    const float x = a[0] - b[0], y = a[1] - b[1];
    return x * x + y * y;
}

int NearestOf(const std::vector<Point>& book, const Point& p) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(book.size()); ++i) {
        if (Dist(book[i], p) < Dist(book[best], p)) best = i;
    }
    return best;
}

// Lloyd iterations; an empty cell takes the worst-served point.
void Lloyd(const std::vector<Point>& pts, std::vector<Point>& book, const Bounds& bounds, int iterations) {
    std::vector<int> owner(pts.size());
    for (int it = 0; it < iterations; ++it) {
        std::vector<double> sx(book.size(), 0), sy(book.size(), 0);
        std::vector<int> n(book.size(), 0);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            owner[i] = NearestOf(book, pts[i]);
            sx[owner[i]] += pts[i][0];
            sy[owner[i]] += pts[i][1];
            ++n[owner[i]];
        }
        for (std::size_t c = 0; c < book.size(); ++c) {
            if (n[c] > 0) {
                book[c] = bounds.Clamp({static_cast<float>(sx[c] / n[c]), static_cast<float>(sy[c] / n[c])});
            } else if (!pts.empty()) {
                std::size_t worst = 0;
                float worstD = -1;
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    const float d = Dist(pts[i], book[owner[i]]);
                    if (d > worstD) {
                        worstD = d;
                        worst = i;
                    }
                }
                book[c] = bounds.Clamp(pts[worst]);
                owner[worst] = static_cast<int>(c);
            }
        }
    }
}

// Splitting from the mean up to the size (a power of two).
std::vector<Point> Cluster(const std::vector<Point>& pts, int size, const Bounds& bounds) {
    Point mean{0, 0};
    for (const Point& p : pts) {
        mean[0] += p[0];
        mean[1] += p[1];
    }
    if (!pts.empty()) {
        mean[0] /= static_cast<float>(pts.size());
        mean[1] /= static_cast<float>(pts.size());
    }
    std::vector<Point> book{bounds.Clamp(mean)};
    while (static_cast<int>(book.size()) < size) {
        std::vector<Point> next;
        for (const Point& c : book) {
            next.push_back(bounds.Clamp({c[0] * 1.001f + 0.003f, c[1] * 1.001f + 0.002f}));
            next.push_back(bounds.Clamp({c[0] * 0.999f - 0.003f, c[1] * 0.999f - 0.002f}));
        }
        book = next;
        Lloyd(pts, book, bounds, 12);
    }
    Lloyd(pts, book, bounds, 30);
    return book;
}

struct Spread {
    float angle;  // of the principal axis
    float major;  // standard deviations along and across it
    float minor;
};

Spread SpreadOf(const std::vector<Point>& d) {
    double xx = 0, yy = 0, xy = 0;
    for (const Point& p : d) {
        xx += p[0] * p[0];
        yy += p[1] * p[1];
        xy += p[0] * p[1];
    }
    const double n = d.empty() ? 1 : static_cast<double>(d.size());
    xx /= n;
    yy /= n;
    xy /= n;
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    const double mid = 0.5 * (xx + yy), half = std::sqrt(0.25 * (xx - yy) * (xx - yy) + xy * xy);
    return {static_cast<float>(angle), static_cast<float>(std::sqrt(mid + half)),
            static_cast<float>(std::sqrt(std::max(0.0, mid - half)))};
}

// First stage, transforms, B list and both second-stage books of one pair.
void TrainTwoStage(const std::vector<Point>& targets, int pair, const Bounds& firstBounds, SpeechTwoStageBook& b) {
    const std::vector<Point> first = Cluster(targets, kSpeechFirstStageSize, firstBounds);
    std::vector<std::vector<Point>> errors(kSpeechFirstStageSize);
    for (const Point& t : targets) {
        const int f = NearestOf(first, t);
        errors[f].push_back({t[0] - first[f][0], t[1] - first[f][1]});
    }
    struct Rank {
        int entry;
        float spread, roundness;
        std::size_t members;
    };
    std::vector<Rank> ranks;
    for (int f = 0; f < kSpeechFirstStageSize; ++f) {
        b.first[f][0] = first[f][0];
        b.first[f][1] = first[f][1];
        const Spread s = SpreadOf(errors[f]);
        // Normalised errors of about 0.55 standard deviation fit book A's reach.
        const float scale = s.major > 0 ? std::clamp(0.55f / s.major, kSpeechTransformMin, kSpeechTransformMax)
                                        : kSpeechTransformMax;
        b.transform[f][0] = scale * std::cos(s.angle);
        b.transform[f][1] = scale * std::sin(s.angle);
        ranks.push_back({f, s.major * scale, s.major > 0 ? s.minor / s.major : 1.0f, errors[f].size()});
    }
    // The entries whose normalised errors stay widest use the wider book B.
    std::stable_sort(ranks.begin(), ranks.end(), [](const Rank& x, const Rank& y) {
        if (x.spread != y.spread) return x.spread > y.spread;
        if (x.roundness != y.roundness) return x.roundness > y.roundness;
        return x.members > y.members;
    });
    bool inB[kSpeechFirstStageSize] = {};
    std::vector<int> list;
    for (int i = 0; i < kSpeechBListSize[pair]; ++i) list.push_back(ranks[i].entry);
    std::sort(list.begin(), list.end());
    for (int i = 0; i < kSpeechMaxBList; ++i) b.bList[i] = i < static_cast<int>(list.size()) ? static_cast<std::uint8_t>(list[i]) : 0;
    for (int e : list) inB[e] = true;

    std::vector<Point> normA, normB;
    for (int f = 0; f < kSpeechFirstStageSize; ++f) {
        const float c = b.transform[f][0], s = b.transform[f][1];
        for (const Point& d : errors[f]) (inB[f] ? normB : normA).push_back({c * d[0] + s * d[1], -s * d[0] + c * d[1]});
    }
    const int size = kSpeechSecondStageSize[pair];
    const std::vector<Point> a = Cluster(normA, size, {-kSpeechBookAReach, kSpeechBookAReach});
    const std::vector<Point> bb = Cluster(normB, size, {-kSpeechBookBReach, kSpeechBookBReach});
    for (int i = 0; i < 32; ++i) {
        b.bookA[i][0] = i < size ? a[i][0] : 0;
        b.bookA[i][1] = i < size ? a[i][1] : 0;
        b.bookB[i][0] = i < size ? bb[i][0] : 0;
        b.bookB[i][1] = i < size ? bb[i][1] : 0;
    }
}

// Least squares (ridge) prediction of y (2) from x (n): 2 x n, row-major.
void FitPrediction(const std::vector<std::vector<float>>& xs, const std::vector<Point>& ys, int n, float* out) {
    std::vector<double> a(static_cast<std::size_t>(n * n), 0.0), rhs(static_cast<std::size_t>(2 * n), 0.0);
    for (std::size_t v = 0; v < xs.size(); ++v) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) a[static_cast<std::size_t>(i * n + j)] += xs[v][i] * xs[v][j];
            rhs[static_cast<std::size_t>(i)] += xs[v][i] * ys[v][0];
            rhs[static_cast<std::size_t>(n + i)] += xs[v][i] * ys[v][1];
        }
    }
    const double ridge = 1e-3 * static_cast<double>(xs.size()) + 1e-9;
    for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i * n + i)] += ridge;
    for (int row = 0; row < 2; ++row) {
        std::vector<double> m = a, b(rhs.begin() + row * n, rhs.begin() + (row + 1) * n);
        for (int c = 0; c < n; ++c) {
            int piv = c;
            for (int r = c + 1; r < n; ++r) {
                if (std::fabs(m[static_cast<std::size_t>(r * n + c)]) > std::fabs(m[static_cast<std::size_t>(piv * n + c)])) piv = r;
            }
            for (int k = 0; k < n; ++k) std::swap(m[static_cast<std::size_t>(c * n + k)], m[static_cast<std::size_t>(piv * n + k)]);
            std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(piv)]);
            for (int r = c + 1; r < n; ++r) {
                const double f = m[static_cast<std::size_t>(r * n + c)] / m[static_cast<std::size_t>(c * n + c)];
                for (int k = c; k < n; ++k) m[static_cast<std::size_t>(r * n + k)] -= f * m[static_cast<std::size_t>(c * n + k)];
                b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
            }
        }
        for (int c = n - 1; c >= 0; --c) {
            double acc = b[static_cast<std::size_t>(c)];
            for (int k = c + 1; k < n; ++k) acc -= m[static_cast<std::size_t>(c * n + k)] * out[row * n + k];
            out[row * n + c] = static_cast<float>(std::clamp(acc / m[static_cast<std::size_t>(c * n + c)], -0.5, 0.5));
        }
    }
}

struct Vector {
    float r[12];  // mean-removed theta
    float q[12];  // quantised so far
    int set;
};

std::string Float(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

std::string Points(const float (*p)[2], int n) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) {
        if (i % 4 == 0) s += "\n            ";
        s += '{';
        s += Float(p[i][0]);
        s += ", ";
        s += Float(p[i][1]);
        s += '}';
        if (i + 1 < n) s += ", ";
    }
    return s + "}";
}

std::string Book(const SpeechTwoStageBook& b, const std::string& name) {
    std::string s = "    // " + name + "\n    {\n        " + Points(b.first, 32) + ",\n        " + Points(b.transform, 32) +
                    ",\n        " + Points(b.bookA, 32) + ",\n        " + Points(b.bookB, 32) + ",\n        {";
    for (int i = 0; i < kSpeechMaxBList; ++i) {
        s += std::to_string(b.bList[i]);
        if (i + 1 < kSpeechMaxBList) s += ", ";
    }
    return s + "},\n    }";
}

}  // namespace

void SpeechTrainCodebooks(const SpeechTrainerOptions& options, SpeechCodebooks& books, SpeechTrainerReport& report) {
    books = SpeechCodebooks{};
    for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 12; ++i) books.mean[set][i] = kSpeechThetaMean[set][i];
        for (int i = 0; i < 4; ++i) books.prediction[set][0][i] = kSpeechPair1Prediction[set][i];
    }

    // Material: the encoder's own measurements of the training signal.
    const SpeechSignal signal = SpeechSignalTraining(options.seed, options.seconds);
    SpeechEncoderState state;
    SpeechEncoderInit(state);
    std::vector<Vector> vectors;
    for (std::size_t at = 0; at + kSpeechFrameSamples <= signal.samples.size(); at += kSpeechFrameSamples) {
        SpeechFrameParams p;
        SpeechEncoderAnalyse(state, signal.samples.data() + at, kSpeechFullEffort, p);
        const int n = SpeechNearestLevel(kSpeechVoicingLevel, kSpeechVoicingLevels, p.voicing);
        Vector v;
        v.set = kSpeechVoicingLevel[n] > kSpeechVoicedLevel ? kSpeechVoicedSet : kSpeechUnvoicedSet;
        for (int i = 0; i < 12; ++i) v.r[i] = p.theta[i] - books.mean[v.set][i];
        vectors.push_back(v);
    }
    report.frames = static_cast<int>(vectors.size());
    report.voicedFrames = 0;
    for (const Vector& v : vectors) report.voicedFrames += v.set == kSpeechVoicedSet;

    for (int j = 0; j < 6; ++j) {
        if (j >= 2) {
            for (int set = 0; set < 2; ++set) {
                std::vector<std::vector<float>> xs;
                std::vector<Point> ys;
                for (const Vector& v : vectors) {
                    if (v.set != set) continue;
                    xs.emplace_back(v.q, v.q + 2 * j);
                    ys.push_back({v.r[2 * j], v.r[2 * j + 1]});
                }
                FitPrediction(xs, ys, 2 * j, books.prediction[set][j - 1]);
            }
        }
        std::vector<Point> targets[2];
        std::vector<Point> prediction(vectors.size());
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            const Vector& v = vectors[i];
            float p[2] = {0, 0};
            if (j > 0) SpeechPredictPair(books, v.set, j, v.q, p);
            prediction[i] = {p[0], p[1]};
            targets[v.set].push_back({v.r[2 * j] - p[0], v.r[2 * j + 1] - p[1]});
        }
        if (j == 0) {
            for (int set = 0; set < 2; ++set) TrainTwoStage(targets[set], 0, {kSpeechPair0Low, kSpeechPair0High}, books.pair0[set]);
        } else {
            std::vector<Point> all = targets[0];
            all.insert(all.end(), targets[1].begin(), targets[1].end());
            if (j < 4) {
                TrainTwoStage(all, j, {-kSpeechFirstStageReach, kSpeechFirstStageReach}, books.shared[j - 1]);
            } else {
                const std::vector<Point> book =
                    Cluster(all, kSpeechSingleStageSize, {-kSpeechSingleStageReach, kSpeechSingleStageReach});
                for (int i = 0; i < kSpeechSingleStageSize; ++i) {
                    books.single[j - 4][i][0] = book[i][0];
                    books.single[j - 4][i][1] = book[i][1];
                }
            }
        }
        double err = 0;
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            Vector& v = vectors[i];
            float t[2] = {v.r[2 * j] - prediction[i][0], v.r[2 * j + 1] - prediction[i][1]};
            const float want[2] = {t[0], t[1]};
            std::uint32_t fields[2];
            SpeechQuantisePair(books, v.set, j, kSpeechFullEffort.candidates, t, fields);
            err += (t[0] - want[0]) * (t[0] - want[0]) + (t[1] - want[1]) * (t[1] - want[1]);
            v.q[2 * j] = t[0] + prediction[i][0];
            v.q[2 * j + 1] = t[1] + prediction[i][1];
        }
        report.pairError[j] = vectors.empty() ? 0 : err / static_cast<double>(vectors.size());
    }
}

std::string SpeechCodebooksSource(const SpeechCodebooks& b, const std::string& provenance) {
    std::string s = "// Generated by tools/speechtrain (" + provenance + "); do not edit by hand.\n\n";
    s += "#include \"voice/speech_codebooks.h\"\n\n";
    s += "const SpeechCodebooks kSpeechCodebooks = {\n    // means\n    {";
    for (int set = 0; set < 2; ++set) {
        s += "\n        {";
        for (int i = 0; i < 12; ++i) s += Float(b.mean[set][i]) + (i < 11 ? ", " : "");
        s += "},";
    }
    s += "\n    },\n    // predictions of pairs 1..5\n    {";
    for (int set = 0; set < 2; ++set) {
        s += "\n        {";
        for (int j = 0; j < 5; ++j) {
            s += "\n            {";
            for (int i = 0; i < 20; ++i) s += Float(b.prediction[set][j][i]) + (i < 19 ? ", " : "");
            s += "},";
        }
        s += "\n        },";
    }
    s += "\n    },\n    {\n" + Book(b.pair0[0], "pair 0, voiced") + ",\n" + Book(b.pair0[1], "pair 0, unvoiced") +
         ",\n    },\n    {\n";
    for (int j = 1; j < 4; ++j) s += Book(b.shared[j - 1], "pair " + std::to_string(j)) + ",\n";
    s += "    },\n    // single-stage pairs 4 and 5\n    {\n        " + Points(b.single[0], 32) + ",\n        " +
         Points(b.single[1], 32) + ",\n    },\n};\n";
    return s;
}
