/*
 * Wraps the speech codec's encoder and decoder handles and works in whole frames of 160 samples
 * and 8 bytes. An object is opened for encoding, decoding or both, and close releases whatever it
 * holds. Decoding one talker or a mix goes through a single frame loop, in which the object called
 * leads and the other codecs lend their decoders. Mix gains are set in a separate call before the
 * mixed decode.
 */
#include "voice/voice_codec.h"

#include <cstring>

namespace {

constexpr std::uint32_t kFrameSamples = 160;
constexpr std::uint32_t kFrameBytes = 8;

}  // namespace

// The two flag bits are independent, and a handle not asked for is left as it was. The voice
// detector is attached to the encoder before its hangover and threshold are set, as both belong to
// it.
void cVoiceCodec::open(int flags) {
    SpeechCodecSetVectorUnitMode(eSpeechVuLoadEachCall);
    m_flags = flags;
    if (flags & kOpenEncoder) {
        SpeechEncoderCreate(&m_encoder);
        SpeechVadAttach(m_encoder);
        // Milliseconds: activity is held for about 40 frames of 20 ms after the last detection,
        // which bridges pauses between words.
        SpeechVadSetHangover(m_encoder, 800);
        SpeechVadSetThreshold(m_encoder, 175);
    }
    if (flags & kOpenDecoder) SpeechDecoderCreate(&m_decoder);
    readFormat(m_format);
}

// The detector hangs on the encoder's handle, so it has to be detached while that still exists.
// The null checks allow closing twice, or closing an object that was never opened.
void cVoiceCodec::close() {
    if (m_encoder) {
        SpeechVadDetach(m_encoder);
        SpeechEncoderDestroy(&m_encoder);
        m_encoder = nullptr;
    }
    if (m_decoder) {
        SpeechDecoderDestroy(&m_decoder);
        m_decoder = nullptr;
    }
}

void cVoiceCodec::readFormat(Format& format) const {
    SpeechCodecFormat f;
    SpeechCodecGetFormat(&f);
    format.channels = f.channels;
    format.bitsPerSample = f.bitsPerSample;
    format.sampleRate = f.sampleRate;
    // One channel of 16 bits with 160 samples gives 320 bytes.
    format.frameSampleBytes = f.channels * f.bitsPerSample * f.samplesPerFrame / 8;
    // Bits per frame first, then bytes: 3200 bits a second at 8000 samples a second is 64 bits for
    // 160 samples, or 8 bytes.
    format.frameBytes = static_cast<std::uint32_t>(f.bitRate * f.samplesPerFrame / f.sampleRate) / 8;
    format.bitRate = static_cast<std::uint32_t>(f.bitRate);
}

// Handles as many whole frames as both buffers allow: 800 sample bytes make 2 frames and the last
// 160 bytes are not read. The speech flag is set if at least one frame was active. Null buffers
// give no output and no speech.
void cVoiceCodec::encode(const std::int16_t* samples, std::uint32_t sampleBytes, std::uint8_t* output,
                         std::uint32_t outputLength, std::uint32_t& produced, bool& speech) {
    speech = false;
    produced = 0;
    if (!samples || !output) return;
    std::uint32_t frames = sampleBytes / (kFrameSamples * 2);
    if (frames > outputLength / kFrameBytes) frames = outputLength / kFrameBytes;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Each frame gets its own 8 bytes, so no length limit of the stream applies.
        SpeechStream s{};
        s.samples = const_cast<std::int16_t*>(samples + i * kFrameSamples);
        s.bytes = output + i * kFrameBytes;
        s.length = kFrameBytes;
        // A failed frame ends the run and is not counted, so produced covers only the complete
        // frames before it.
        if (SpeechEncode(m_encoder, &s) != eSpeechOk) break;
        std::uint16_t active = 0;
        SpeechVadIsActive(m_encoder, &active);
        if (active) speech = true;
        produced += kFrameBytes;
    }
}

// Returns the number of complete frames written, limited by input and output space. The talker
// count must be 1, 3 or 4, because a count other than 1 or 3 takes the four-decoder call; two
// talkers go in as three with a muted one.
std::uint32_t cVoiceCodec::decodeFrames(cVoiceCodec* const* codecs, const std::uint8_t* const* inputs, int talkers,
                                        std::uint32_t inputLength, std::int16_t* output,
                                        std::uint32_t outputCapacity) {
    if (!output) return 0;
    for (int t = 0; t < talkers; ++t) {
        if (!inputs[t]) return 0;
    }
    std::uint32_t frames = inputLength / kFrameBytes;
    if (frames > outputCapacity / (kFrameSamples * 2)) frames = outputCapacity / (kFrameSamples * 2);
    std::uint32_t done = 0;
    for (; done < frames; ++done) {
        // Set up once per frame and kept over both calls, so the second call sees the state the
        // first one left in the streams.
        SpeechStream streams[4]{};
        for (int t = 0; t < talkers; ++t) {
            streams[t].bytes = const_cast<std::uint8_t*>(inputs[t] + done * kFrameBytes);
            streams[t].length = kFrameBytes;
        }
        std::int16_t* at = output + done * kFrameSamples;
        std::uint8_t finished = 0;
        int calls = 0;
        // Two calls of 80 samples make a frame; a failed call ends the run.
        do {
            // All streams point at the same place because a mix yields one signal, not one per
            // talker.
            for (int t = 0; t < talkers; ++t) streams[t].samples = at;
            int rc;
            if (talkers == 1) {
                rc = SpeechDecode(codecs[0]->m_decoder, &streams[0]);
            } else if (talkers == 3) {
                rc = SpeechDecodeMix3(codecs[0]->m_decoder, codecs[1]->m_decoder, codecs[2]->m_decoder, &streams[0],
                                      &streams[1], &streams[2]);
            } else {
                rc = SpeechDecodeMix4(codecs[0]->m_decoder, codecs[1]->m_decoder, codecs[2]->m_decoder,
                                      codecs[3]->m_decoder, &streams[0], &streams[1], &streams[2], &streams[3]);
            }
            // The first decoder speaks for the group when asked whether the frame is done. On
            // failure the half-written frame is left out of the count.
            if (rc != eSpeechOk || SpeechDecoderIsFrameDone(codecs[0]->m_decoder, &finished) != eSpeechOk) {
                return done;
            }
            // Moves on by what the call produced, so the second half lands right behind the first.
            at += streams[0].produced;
        } while (!finished && ++calls < 2);
        if (!finished) return done;
    }
    return done;
}

void cVoiceCodec::decode(const std::uint8_t* input, std::uint32_t inputLength, std::int16_t* output,
                         std::uint32_t outputCapacity, std::uint32_t& produced) {
    cVoiceCodec* codecs[1] = {this};
    const std::uint8_t* inputs[1] = {input};
    // Frames to bytes: 3 frames are 960 bytes.
    produced = decodeFrames(codecs, inputs, 1, inputLength, output, outputCapacity) * kFrameSamples * 2;
}

// Only sets the gains and makes no samples; use it before decodeMix2 with the same three codecs in
// the same order.
void cVoiceCodec::mix3(cVoiceCodec& c1, cVoiceCodec& c2, cVoiceCodec& c3, float g1, float g2, float g3) {
    SpeechDecoderSetMixGains3(c1.m_decoder, c2.m_decoder, c3.m_decoder, g1, g2, g3);
}

void cVoiceCodec::mix4(cVoiceCodec& c1, cVoiceCodec& c2, cVoiceCodec& c3, cVoiceCodec& c4, float g1, float g2,
                       float g3, float g4) {
    SpeechDecoderSetMixGains4(c1.m_decoder, c2.m_decoder, c3.m_decoder, c4.m_decoder, g1, g2, g3, g4);
}

// Mixes three inputs of equal length, this object decoding the first. The byte count is that of
// the one mixed signal, not a sum over the inputs.
void cVoiceCodec::decodeMix2(const std::uint8_t* input1, const std::uint8_t* input2, const std::uint8_t* input3,
                             std::uint32_t inputLength, std::int16_t* output, std::uint32_t outputCapacity,
                             cVoiceCodec& codec2, cVoiceCodec& codec3, std::uint32_t& produced) {
    cVoiceCodec* codecs[3] = {this, &codec2, &codec3};
    const std::uint8_t* inputs[3] = {input1, input2, input3};
    produced = decodeFrames(codecs, inputs, 3, inputLength, output, outputCapacity) * kFrameSamples * 2;
}

// The same for four inputs; mix4 sets the gains for it.
void cVoiceCodec::decodeMix3(const std::uint8_t* input1, const std::uint8_t* input2, const std::uint8_t* input3,
                             const std::uint8_t* input4, std::uint32_t inputLength, std::int16_t* output,
                             std::uint32_t outputCapacity, cVoiceCodec& codec2, cVoiceCodec& codec3,
                             cVoiceCodec& codec4, std::uint32_t& produced) {
    cVoiceCodec* codecs[4] = {this, &codec2, &codec3, &codec4};
    const std::uint8_t* inputs[4] = {input1, input2, input3, input4};
    produced = decodeFrames(codecs, inputs, 4, inputLength, output, outputCapacity) * kFrameSamples * 2;
}
