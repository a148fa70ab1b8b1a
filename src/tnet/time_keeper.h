#pragma once
// Round-trip times to every other player, measured with ping endpoint
// messages on this console's own clock and averaged over the last 8 pings.

#include "tnet/player_mask.h"

#include <cstdint>

class cBitStream;
class cNetGame;

class cTimeKeeper {
public:
    static constexpr int kSamples = 8;
    static constexpr std::int32_t kRoundMs = 600;

    struct Sample {
        std::int32_t sentTime;
        std::int32_t roundTrip;  // 0: no answer yet
    };

    cTimeKeeper();
    void reset(cNetGame* owner);
    void clear() {}
    void clearPlayer(int player);
    void requestPing(int player);
    // One ping round, at most every 600 ms.
    void update();
    // 1 when the message was a ping (handled), 0 otherwise.
    int receivePing(int kind, int unused, int player, cBitStream& stream, std::uint32_t bits);
    std::int32_t getAveragePing(std::int32_t* out = nullptr) const;

    std::int32_t averageLatency(int player) const { return IsPlayerIndex(player) ? m_averageLatency[player] : 0; }
    const Sample& sample(int player, int slot) const { return m_samples[player & 15][slot & 7]; }
    int rotation() const { return m_rotation; }
    std::uint16_t pingNow() const { return m_pingNow; }

private:
    cNetGame* m_owner = nullptr;
    std::int32_t m_lastRound = 0;
    std::int32_t m_rotation = 0;
    Sample m_samples[kNetMaxPlayers][kSamples] = {};
    std::uint8_t m_nextSample[kNetMaxPlayers] = {};
    std::int32_t m_averageLatency[kNetMaxPlayers] = {};
    std::uint16_t m_pingNow = 0;
};
