// Game messages from a peer reaching the table: the id, the sender rules,
// every row's reader and handler, the player states.
// Byte 0: the sending player (low 4 bits), the flow state (bits 4-5), this
// console a client (bit 6); then a game message, its 6-bit id first.

#include "core/bit_stream.h"
#include "input_balance.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/placeholder_net_game.h"
#include "tnet/game_message_table.h"
#include "tnet/net_warn.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1100) return 0;
    NetWarnSetEnabled(false);
    static cPlaceholderNetGame game;
    static bool client = false;
    static bool made = [] {
        cNetGameSession& session = GetNetGameSession();
        session.start();
        session.setConnectionCheck(false);
        game.startHosting();
        game.setPlayers(0xFFFF, 0);
        session.useNetGame(&game, true);
        return true;
    }();
    (void)made;
    const InputBalance balance;
    cNetGameSession& session = GetNetGameSession();
    const bool asClient = (data[0] >> 6) & 1;
    if (asClient != client) {
        client = asClient;
        session.useNetGame(&game, !client);
    }
    cNetGameFlow& flow = GetNetGameFlow();
    flow.reset();
    flow.setState((data[0] >> 4) & 3);
    std::vector<std::uint8_t> message(data + 1, data + size);
    cBitStream s(message.data(), static_cast<std::uint32_t>(message.size()));
    DispatchGameMessage(static_cast<std::uint32_t>(size), data[0] & 0x0F, s);
    flow.update();
    return 0;
}
