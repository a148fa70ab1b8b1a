#pragma once
// Trains the speech frame's theta codebooks: the encoder analyses seeded
// speech-like material, and each theta pair is clustered in turn with the
// earlier pairs already quantised (as the encoder will see them). The fixed
// tables (means, pair-1 predictions, sizes) are taken as they are.

#include "voice/speech_codebooks.h"

#include <cstdint>
#include <string>

struct SpeechTrainerOptions {
    std::uint32_t seed = 1;
    double seconds = 300;  // of training material
};

struct SpeechTrainerReport {
    int frames = 0;
    int voicedFrames = 0;
    double pairError[6] = {};  // mean squared quantisation error per pair
};

void SpeechTrainCodebooks(const SpeechTrainerOptions& options, SpeechCodebooks& books, SpeechTrainerReport& report);
// The generated C++ source defining kSpeechCodebooks.
std::string SpeechCodebooksSource(const SpeechCodebooks& books, const std::string& provenance);

// Bounds the trained values keep.
constexpr float kSpeechPair0Low = -1.8f, kSpeechPair0High = 1.2f;
constexpr float kSpeechFirstStageReach = 0.75f;
constexpr float kSpeechSingleStageReach = 0.4f;
constexpr float kSpeechTransformMin = 4.0f, kSpeechTransformMax = 20.0f;
constexpr float kSpeechBookAReach = 1.5f, kSpeechBookBReach = 2.9f;
