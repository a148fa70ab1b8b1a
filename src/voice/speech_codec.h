#pragma once
// The speech codec's outside surface: 16-bit speech at 8000 Hz becomes one
// 64-bit frame per 20 ms (3200 bit/s) and back. Free functions on handles,
// each returning 0 or one of the codes below; checks run in the order
// documented and the first failing one decides, changing nothing.
//
// Handles are checked against the set of live handles before anything of
// theirs is read, so a destroyed, foreign or null handle gives
// eSpeechErrBadHandle.

#include "voice/speech_stream.h"

#include <cstdint>

enum : int {
    eSpeechOk = 0,
    eSpeechErrNoMemory = 6000,
    eSpeechErrBadHandle = 6100,
    eSpeechErrNotEncoder = 6110,
    eSpeechErrWrongKind = 6115,
    eSpeechErrVadIncomplete = 6120,
    eSpeechErrNoSamples = 6125,
    eSpeechErrNoBytes = 6130,
    eSpeechErrBadReadBit = 6135,
    eSpeechErrBadWriteBit = 6140,
    eSpeechErrBadReadPos = 6145,
    eSpeechErrBadWritePos = 6150,
    eSpeechErrBadMode = 6165,
    eSpeechErrNullArgument = 6170,
    eSpeechErrBadThreshold = 6504,
};

enum : int {
    eSpeechVuOff = 0,
    eSpeechVuLoadEachCall = 1,
    eSpeechVuLoadOnce = 2,
    eSpeechVuShared = 3,
};

constexpr std::int64_t kSpeechHandleMagic = 0xFACE;
constexpr std::uint8_t kSpeechKindEncoder = 10;
constexpr std::uint8_t kSpeechKindDecoder = 11;
constexpr const char* kSpeechVersionText = "SC3.01.05.03";

struct SpeechCodecHandle {
    std::int64_t magic;  // kSpeechHandleMagic while alive
    std::int64_t info1;  // 100
    std::int64_t info2;  // 3000
    std::uint8_t kind;
    void* state;           // SpeechEncoderState or SpeechDecoderState
    SpeechStream* stream;  // the stream of the decode call in progress
    std::uint8_t* vuProgramSave;  // shared vector-unit mode only
    std::uint8_t* vuDataSave;
    SpeechCodecHandle* prevLive;  // the set of live handles
    SpeechCodecHandle* nextLive;
};

struct SpeechCodecFormat {
    std::uint16_t recordVersion;
    char versionText[13];
    std::int64_t info1;
    std::int64_t info2;
    std::uint16_t sampleRate;
    std::uint16_t bitsPerSample;
    std::uint16_t samplesPerFrame;
    std::uint16_t channels;
    std::uint16_t fixed1;
    std::int64_t bitRate;
    std::int64_t frameBits1;
    std::int64_t frameBits2;
    std::int64_t frameBits3;
    std::uint16_t delayFrames;
    std::uint16_t delayExtra;
};

int SpeechCodecSetVectorUnitMode(int mode);
int SpeechCodecGetVectorUnitMode();
int SpeechCodecGetFormat(SpeechCodecFormat* format);

int SpeechEncoderCreate(SpeechCodecHandle** handleVar);
int SpeechDecoderCreate(SpeechCodecHandle** handleVar);
// Also releases a detector still attached; clears the caller's variable.
int SpeechEncoderDestroy(SpeechCodecHandle** handleVar);
// Leaves the caller's variable as it was: the caller clears it.
int SpeechDecoderDestroy(SpeechCodecHandle** handleVar);

// The stream is checked first (a ring shorter than a frame counts as a bad
// read position, a write bit inside a byte of a one-frame ring as a bad
// write bit: either frame would overwrite itself).
int SpeechEncode(SpeechCodecHandle* handle, SpeechStream* stream);

int SpeechDecode(SpeechCodecHandle* handle, SpeechStream* stream);
// extra: 25 floats (gain, predictor a[0..11], reflection k[1..12]), or null.
int SpeechDecodeEx(SpeechCodecHandle* handle, SpeechStream* stream, float* extra);
int SpeechDecoderIsFrameDone(SpeechCodecHandle* handle, std::uint8_t* flag);
int SpeechDecodeMix3(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechStream* s1,
                     SpeechStream* s2, SpeechStream* s3);
int SpeechDecodeMix3Ex(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechStream* s1,
                       SpeechStream* s2, SpeechStream* s3, float* extra1, float* extra2, float* extra3);
int SpeechDecodeMix4(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechCodecHandle* h4,
                     SpeechStream* s1, SpeechStream* s2, SpeechStream* s3, SpeechStream* s4);
int SpeechDecodeMix4Ex(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechCodecHandle* h4,
                       SpeechStream* s1, SpeechStream* s2, SpeechStream* s3, SpeechStream* s4, float* extra1,
                       float* extra2, float* extra3, float* extra4);
// A gain that is not finite is stored as 0.
int SpeechDecoderSetMixGains3(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, float g1, float g2,
                              float g3);
int SpeechDecoderSetMixGains4(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3,
                              SpeechCodecHandle* h4, float g1, float g2, float g3, float g4);

// The detector of an encoder. Without one the setters and the query change
// nothing (the query stores 0) and return eSpeechErrVadIncomplete.
int SpeechVadAttach(SpeechCodecHandle* handle);
int SpeechVadDetach(SpeechCodecHandle* handle);
int SpeechVadSetHangover(SpeechCodecHandle* handle, std::uint16_t milliseconds);
int SpeechVadSetThreshold(SpeechCodecHandle* handle, std::uint16_t level);
int SpeechVadIsActive(SpeechCodecHandle* handle, std::uint16_t* flag);
