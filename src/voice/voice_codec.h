#pragma once
// Voice chat's wrapper of the speech codec: one encoder (with its voice
// activity detector) or one decoder, the codec's format, and whole-frame
// encoding and decoding between sample buffers and byte buffers, including
// the mixing decodes of three and four talkers. Only the whole frames that
// both the input and the output hold are processed, and a codec call that
// fails ends the run, so the counts produced are what was really written.

#include "voice/speech_codec.h"

#include <cstdint>

class cVoiceCodec {
public:
    enum : int { kOpenDecoder = 1, kOpenEncoder = 2 };

    struct Format {
        std::uint32_t channels;
        std::uint32_t bitsPerSample;
        std::uint32_t sampleRate;
        std::uint32_t frameSampleBytes;  // 320
        std::uint32_t frameBytes;        // 8
        std::uint32_t bitRate;
    };

    cVoiceCodec() = default;
    virtual ~cVoiceCodec() = default;
    cVoiceCodec(const cVoiceCodec&) = delete;
    cVoiceCodec& operator=(const cVoiceCodec&) = delete;

    void open(int flags);
    void close();
    void readFormat(Format& format) const;

    void encode(const std::int16_t* samples, std::uint32_t sampleBytes, std::uint8_t* output,
                std::uint32_t outputLength, std::uint32_t& produced, bool& speech);
    void decode(const std::uint8_t* input, std::uint32_t inputLength, std::int16_t* output,
                std::uint32_t outputCapacity, std::uint32_t& produced);

    static void mix3(cVoiceCodec& codec1, cVoiceCodec& codec2, cVoiceCodec& codec3, float gain1, float gain2,
                     float gain3);
    static void mix4(cVoiceCodec& codec1, cVoiceCodec& codec2, cVoiceCodec& codec3, cVoiceCodec& codec4,
                     float gain1, float gain2, float gain3, float gain4);
    // Three talkers mixed into one output; this codec leads.
    void decodeMix2(const std::uint8_t* input1, const std::uint8_t* input2, const std::uint8_t* input3,
                    std::uint32_t inputLength, std::int16_t* output, std::uint32_t outputCapacity,
                    cVoiceCodec& codec2, cVoiceCodec& codec3, std::uint32_t& produced);
    // Four talkers.
    void decodeMix3(const std::uint8_t* input1, const std::uint8_t* input2, const std::uint8_t* input3,
                    const std::uint8_t* input4, std::uint32_t inputLength, std::int16_t* output,
                    std::uint32_t outputCapacity, cVoiceCodec& codec2, cVoiceCodec& codec3, cVoiceCodec& codec4,
                    std::uint32_t& produced);

    SpeechCodecHandle* encoder() const { return m_encoder; }
    SpeechCodecHandle* decoder() const { return m_decoder; }
    const Format& format() const { return m_format; }
    int flags() const { return m_flags; }

private:
    // Decodes whole frames of the talkers' inputs; returns the frames done.
    std::uint32_t decodeFrames(cVoiceCodec* const* codecs, const std::uint8_t* const* inputs, int talkers,
                               std::uint32_t inputLength, std::int16_t* output, std::uint32_t outputCapacity);

    SpeechCodecHandle* m_encoder = nullptr;
    SpeechCodecHandle* m_decoder = nullptr;
    Format m_format{};
    int m_flags = 0;
};
