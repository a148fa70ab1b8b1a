// Game messages reaching the messenger: the id, the table's rows with the
// game's placeholder classes, the sender rules, player states.
// Byte 0: the sending player (low 4 bits); bit 4 set: guaranteed; then a
// game message, its 6-bit id first.

#include "core/bit_stream.h"
#include "input_balance.h"
#include "multiplayer/net_game_hooks.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/placeholder_net_game.h"
#include "tnet/net_messenger.h"
#include "tnet/net_warn.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1100) return 0;
    NetWarnSetEnabled(false);
    static cPlaceholderNetGame game;
    static cNetMessenger messenger(&game);
    static bool made = [] {
        InstallNetGameHooks();
        SetNetIsHostQuery([] { return true; });
        RegisterNetPlayerStates(messenger);
        return true;
    }();
    (void)made;
    const InputBalance balance;
    std::vector<std::uint8_t> message(data + 1, data + size);
    cBitStream s(message.data(), static_cast<std::uint32_t>(message.size()));
    messenger.receive(static_cast<std::uint32_t>(size), data[0] & 0x0F, s, static_cast<std::uint32_t>(message.size() * 8),
                      (data[0] >> 4) & 1, 0);
    return 0;
}
