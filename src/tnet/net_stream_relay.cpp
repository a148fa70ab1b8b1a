/*
 * Forwards each call to the game or the attached receiver; with that pointer null, both directions
 * return 0 and drop the data.
 */
#include "tnet/net_stream_relay.h"

#include "tnet/net_game.h"

std::uint32_t cNetStreamRelay::send(const void* data, std::uint32_t bits, std::uint16_t players) {
    return m_owner ? m_owner->sendStream(players, data, bits) : 0;
}

int cNetStreamRelay::receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream,
                             std::uint32_t bits) {
    return m_receiver ? m_receiver->receive(seq, prev, player, stream, bits) : 0;
}
