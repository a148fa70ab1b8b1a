#pragma once
// Voice chat between the players of a session: records the headset,
// encodes 20 ms frames, drops what the voice activity detector calls
// silence and hands chunks of at most 80 bytes to the packet scheduler for
// the talk mask's players. Receiving, it keeps a ring of encoded bytes per
// talker, hears at most four talkers (the lowest player indices), decodes
// and mixes them into one playback ring and plays it after a 600 ms jitter
// delay. All buffers are inside the object (about 200 KB); nothing is
// allocated after start.

#include "voice/voice_codec.h"
#include "voice/voice_headset.h"
#include "voice/voice_packet_scheduler.h"

#include <cstdint>

class cNetGame;
class cNetStreamRelay;

class cVoiceChat : public cVoiceStreamSink {
public:
    static constexpr int kPlayers = 16;
    static constexpr std::uint32_t kCaptureBytes = 80000;
    static constexpr std::uint32_t kReceiveBytes = 2000;
    static constexpr std::uint32_t kPlaybackBytes = 80000;
    static constexpr std::uint32_t kEncodedBytes = 2000;
    static constexpr std::uint32_t kChunkBytes = 80;
    static constexpr std::int32_t kChunkMs = 200;
    static constexpr std::int32_t kJitterMs = 600;
    static constexpr std::uint32_t kMoveBytes = 1600;
    static constexpr std::uint32_t kStartBytes = 6400;  // playback starts at once with this much waiting
    static constexpr int kHeard = 4;
    static constexpr std::int32_t kLogMs = 5000;  // the counts go to the log this often
    enum : int { kTalkerActive = 0x1, kTalkerSelected = 0x2 };

    struct Counts {
        std::uint32_t framesEncoded = 0;
        std::uint32_t framesKept = 0;       // voice-active frames that went to the encoded ring
        std::uint32_t chunksQueued = 0;
        std::uint32_t chunksUnsent = 0;     // left the ring with an empty talk mask
        std::uint32_t bytesReceived = 0;
        std::uint32_t bytesIgnored = 0;     // from talkers outside the talk mask
        std::uint32_t framesMixed = 0;
        std::uint32_t bytesSkipped = 0;     // a fifth talker's speech dropped
        std::uint32_t bytesPlayed = 0;
    };

    cVoiceChat(cNetGame* game, cNetStreamRelay* relay);
    ~cVoiceChat() override;
    cVoiceChat(const cVoiceChat&) = delete;
    cVoiceChat& operator=(const cVoiceChat&) = delete;

    // All or nothing: false (and stopped) when a decoder cannot be made.
    bool start();
    void stop();
    void update();
    void setSendState(std::uint16_t talkMask) { m_talkMask = talkMask; }
    // The session's form: the talk targets and the remaining candidates.
    void setSendState(std::uint16_t targets, std::uint16_t candidates) {
        m_talkMask = targets;
        m_candidates = candidates;
    }
    void receiveStream(int talker, const std::uint8_t* bytes, std::int32_t length) override;

    bool running() const { return m_started != 0; }
    std::uint16_t talkMask() const { return m_talkMask; }
    std::uint16_t candidateMask() const { return m_candidates; }
    std::uint16_t peerMask() const { return m_peerMask; }
    // The session writes the squared distances between players here.
    float (&distances())[kPlayers][kPlayers] { return m_distances; }
    // Level A (the microphone) and B (the earphone); a new level is applied at once.
    std::uint8_t levelA() const { return m_levelA; }
    std::uint8_t levelB() const { return m_levelB; }
    void setLevelA(std::uint8_t level);
    void setLevelB(std::uint8_t level);

    int talkerFlags(int player) const { return m_talkerFlags[player & 15]; }
    std::uint32_t bufferedBytes(int player) const;
    std::uint32_t encodedPending() const;
    std::uint32_t playbackWaiting() const;
    bool playbackStarted() const { return m_playbackStarted != 0; }
    const Counts& counts() const { return m_counts; }
    cVoiceHeadset& headset() { return m_headset; }
    cVoicePacketScheduler& scheduler() { return m_scheduler; }
    cVoiceCodec& encoder() { return m_encoder; }
    // Encoded bytes as the encoder would have kept them (tests, benchmark).
    void pushEncoded(const std::uint8_t* bytes, std::uint32_t length);
    // A line with the counts, for the log.
    void logCounts(const char* why) const;

    // The steps of one update, in its order (tests drive them one by one).
    void pump(std::int32_t now);
    void updateTalkers();
    void record();
    void encodePending();
    void dispatch(std::int32_t now);
    void schedulePlayback(std::int32_t now);
    void play(std::int32_t now);

private:
    void decodeAndMix(const int* talkers, int count, std::uint32_t frames);
    // The talker's next bytes, contiguous: in place, or copied out of the
    // ring when they run past its end.
    const std::uint8_t* talkerBytes(int player, std::uint32_t bytes, int slot);
    void clearBuffers();
    void stopDevice();
    void releaseDecoders();
    int ownIndex() const;
    std::int32_t now() const;

    std::int32_t m_started = 0;
    cNetGame* m_game;
    cNetStreamRelay* m_relay;
    cVoicePacketScheduler m_scheduler;
    std::uint16_t m_talkMask = 0;
    std::uint16_t m_peerMask = 0;
    cVoiceHeadset m_headset;
    cVoiceCodec m_encoder;
    cVoiceCodec* m_decoders[kPlayers] = {};
    cVoiceCodec::Format m_format{};
    std::uint8_t m_capture[kCaptureBytes];
    std::uint8_t m_receive[kPlayers][kReceiveBytes];
    std::uint8_t m_playback[kPlaybackBytes];
    std::uint32_t m_captureWrite = 0;
    std::uint32_t m_captureRead = 0;
    std::uint32_t m_receiveRead[kPlayers] = {};
    std::uint32_t m_playbackWrite = 0;
    std::uint32_t m_receiveWrite[kPlayers] = {};
    std::uint32_t m_playbackRead = 0;
    std::int32_t m_talkerFlags[kPlayers] = {};
    std::int32_t m_lastMix = 0;
    std::int32_t m_lastReceive[kPlayers] = {};
    std::uint8_t m_levelA = 75;
    std::uint8_t m_levelB = 75;
    std::int32_t m_lastDispatch = 0;
    std::uint8_t m_encoded[kEncodedBytes];
    std::uint32_t m_encodedWrite = 0;
    std::uint32_t m_encodedRead = 0;
    std::int32_t m_playbackStarted = 0;
    std::int32_t m_playbackPending = 0;
    std::int32_t m_pendingSince = 0;
    // The session's fields: the candidates and the distances between players.
    std::uint16_t m_candidates = 0;
    float m_distances[kPlayers][kPlayers] = {};
    // Linear copies of up to four talkers' bytes and the silent stream.
    std::uint8_t m_linear[kHeard + 1][kReceiveBytes];
    Counts m_counts;
    // Per talker, for the log.
    std::uint32_t m_mixedFrom[kPlayers] = {};
    std::uint32_t m_skippedFrom[kPlayers] = {};
    std::uint32_t m_ignoredFrom[kPlayers] = {};
    bool m_allocFailureLogged = false;
    std::int32_t m_lastLog = 0;
};
