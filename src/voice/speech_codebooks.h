#pragma once
// The trained theta codebooks of the speech frame. The values come from
// tools/speechtrain and live in speech_codebooks.cpp (generated source);
// the trainer builds instances of its own with the same layout.

#include <cstdint>

constexpr int kSpeechFirstStageSize = 32;
constexpr int kSpeechSingleStageSize = 32;
constexpr int kSpeechMaxBList = 14;
// Second-stage book sizes and B-list sizes of the two-stage pairs 0..3.
constexpr int kSpeechSecondStageSize[4] = {32, 16, 8, 4};
constexpr int kSpeechBListSize[4] = {11, 14, 13, 12};

// One two-stage pair: coarse entries, their transforms and the two books
// of normalised errors.
struct SpeechTwoStageBook {
    float first[kSpeechFirstStageSize][2];
    float transform[kSpeechFirstStageSize][2];  // (c, s)
    float bookA[32][2];                         // the first secondSize entries count
    float bookB[32][2];
    std::uint8_t bList[kSpeechMaxBList];        // the first kSpeechBListSize[pair] count
};

struct SpeechCodebooks {
    float mean[2][12];                 // [set]
    float prediction[2][5][20];        // [set][pair - 1], 2 rows x 2 pair columns, row-major
    SpeechTwoStageBook pair0[2];       // [set]
    SpeechTwoStageBook shared[3];      // pairs 1..3, both sets
    float single[2][kSpeechSingleStageSize][2];  // pairs 4 and 5, both sets

    const SpeechTwoStageBook& Book(int set, int pair) const { return pair == 0 ? pair0[set] : shared[pair - 1]; }
    SpeechTwoStageBook& Book(int set, int pair) { return pair == 0 ? pair0[set] : shared[pair - 1]; }
    bool UsesBookB(int set, int pair, int entry) const {
        const SpeechTwoStageBook& b = Book(set, pair);
        for (int i = 0; i < kSpeechBListSize[pair]; ++i) {
            if (b.bList[i] == entry) return true;
        }
        return false;
    }
};

extern const SpeechCodebooks kSpeechCodebooks;
