#include "multiplayer/placeholder_net_game.h"

#include <cstring>

void cPlaceholderNetGame::fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) {
    if (block) std::memset(block, 0, length);
}
