/*
 * Estimates each player's one-way latency from pings. In each round update pings a rotating group
 * and stores a sample with the send time; receivePing answers peers' pings and completes the
 * matching sample when an answer returns, and the next round averages what is complete. Until
 * reset supplies an owner, neither does anything.
 */
#include "tnet/time_keeper.h"

#include "tnet/net_game.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_time.h"

#include <cstring>

cTimeKeeper::cTimeKeeper() = default;

void cTimeKeeper::reset(cNetGame* owner) {
    m_owner = owner;
    for (int i = 0; i < kNetMaxPlayers; ++i) clearPlayer(i);
    m_rotation = 0;
    m_lastRound = 0;
    m_pingNow = 0;
    std::memset(m_nextSample, 0, sizeof m_nextSample);
}

void cTimeKeeper::clearPlayer(int player) {
    if (!IsPlayerIndex(player)) return;
    for (Sample& s : m_samples[player]) s = Sample{0, 0};
    m_averageLatency[player] = 0;
}

void cTimeKeeper::requestPing(int player) { m_pingNow = static_cast<std::uint16_t>(m_pingNow | PlayerBit(player)); }

void cTimeKeeper::update() {
    if (!m_owner) return;
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    if (now - m_lastRound < kRoundMs) return;
    cNetGameSessionManagement* session = m_owner->session();
    auto candidates = static_cast<std::uint16_t>(session->players() & ~PlayerBit(session->getLocalPlayerIndex()));
    std::uint16_t group = 0;
    // The first player moves on by 6 each round: 0 to 3, then 6 to 9, 12 to 15, 2 to 5. After
    // eight rounds the groups repeat, and each player has been in two of them.
    for (int i = 0; i < 4; ++i) group = static_cast<std::uint16_t>(group | PlayerBit((2 * m_rotation + i) % kNetMaxPlayers));
    m_rotation = (m_rotation + 3) % kNetMaxPlayers;
    auto targets = static_cast<std::uint16_t>(candidates & (group | m_pingNow));
    // Requests wait here until a round runs, then lapse, even for a player who was no candidate.
    m_pingNow = 0;
    if (targets) {
        sNetGameEP::Ping ping;
        ping.time = now;
        sNetGameEP::send(ping, *m_owner, targets, nullptr);
        for (int p = 0; p < kNetMaxPlayers; ++p) {
            if (!(targets & PlayerBit(p))) continue;
            // A round trip of 0 marks the sample as unanswered, which keeps it out of the average.
            m_samples[p][m_nextSample[p]] = Sample{now, 0};
            m_nextSample[p] = static_cast<std::uint8_t>((m_nextSample[p] + 1) % kSamples);
        }
    }
    m_lastRound = now;
    for (int p = 0; p < kNetMaxPlayers; ++p) {
        std::int32_t sum = 0;
        std::int32_t count = 0;
        for (const Sample& s : m_samples[p]) {
            if (!s.roundTrip) continue;
            // Round trips of 80 and 120 ms count as 40 and 60, an average of 50.
            sum += s.roundTrip / 2;
            ++count;
        }
        m_averageLatency[p] = count ? sum / count : 0;
    }
}

int cTimeKeeper::receivePing(int kind, int, int player, cBitStream& stream, std::uint32_t bits) {
    if (kind != eNetGameEP_ping || !m_owner || !IsPlayerIndex(player)) return 0;
    cBitStream reader = stream;
    sNetGameEP::Ping ping;
    if (!sNetGameEP::read(ping, reader, bits)) return 0;
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    if (!ping.answer) {
        sNetGameEP::Ping answer;
        // Echoing the sender's own time lets it measure the round trip without the two clocks
        // agreeing.
        answer.time = ping.time;
        answer.answer = true;
        answer.delta = ping.time - now;
        sNetGameEP::send(answer, *m_owner, PlayerBit(player), nullptr);
        return 1;
    }
    for (Sample& s : m_samples[player]) {
        if (s.sentTime == ping.time) {
            s.roundTrip = now - s.sentTime;
            break;
        }
    }
    return 1;
}

std::int32_t cTimeKeeper::getAveragePing(std::int32_t* out) const {
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (std::int32_t a : m_averageLatency) {
        // Zero means nothing measured: 40, 0 and 60 average to 50, not 33.
        if (!a) continue;
        sum += a;
        ++count;
    }
    std::int32_t average = count ? sum / count : 0;
    if (out) *out = average;
    return average;
}
