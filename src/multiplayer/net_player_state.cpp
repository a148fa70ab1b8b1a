#include "multiplayer/net_player_state.h"

#include "tnet/game_message_table.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

namespace {

cNetPlayerState g_states[kNetMaxPlayers];

}  // namespace

void cNetPlayerState::onReceived() {
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    if (m_received) {
        std::int32_t gap = now - m_arrival;
        m_averageInterval = m_averageInterval ? (m_averageInterval + gap) / 2 : gap;
    }
    m_arrival = now;
    m_received = true;
    m_fresh = true;
}

void cNetPlayerState::clear() {
    m_arrival = 0;
    m_averageInterval = 0;
    m_received = false;
    m_fresh = false;
    dirty = 0;
    lastSent = 0;
}

cNetPlayerState& GetNetPlayerState(int player) { return g_states[IsPlayerIndex(player) ? player : 0]; }

void RegisterNetPlayerStates(cNetMessenger& messenger) {
    cNetReplicatedRecord* records[kNetMaxPlayers];
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        records[i] = &g_states[i];
        messenger.addReplicatedRecord(&g_states[i]);
    }
    SetPlayerStateRecords(records);
}
