/*
 * Keeps a queued message's bits in a block from the pool its record type was bound to at
 * construction, and keeps the stored highest and lowest player in step with the mask.
 */
#include "tnet/packet_record.h"

#include "core/allocator.h"
#include "tnet/net_pools.h"

#include <cstring>

bool cPacketRecord::copyIn(const void* data, std::uint32_t bitCount) {
    freeCopy();
    std::uint32_t bytes = (bitCount + 7) / 8;
    // Even an empty message owns a block, so a record always has a copy.
    copy = static_cast<std::uint8_t*>(m_pool->Alloc(bytes ? bytes : 1));
    if (!copy) return false;
    if (bytes) std::memcpy(copy, data, bytes);
    bits = bitCount;
    return true;
}

void cPacketRecord::freeCopy() {
    m_pool->Free(copy);
    copy = nullptr;
}

void cPacketRecord::setPlayers(std::uint16_t mask) {
    players = mask;
    // An empty mask stores 0 for both bounds, just as player 0 alone does, so players must be
    // tested before the bounds are used.
    highest = static_cast<std::uint8_t>(mask ? HighestBitIndex16(mask) : 0);
    lowest = static_cast<std::uint8_t>(mask ? LowestBitIndex16(mask) : 0);
}

bool cPacketRecord::clearPlayers(std::uint16_t mask) {
    setPlayers(static_cast<std::uint16_t>(players & ~mask));
    return players == 0;
}

cUnguaranteedRecord::cUnguaranteedRecord() : cPacketRecord(GetNetPool1()) {}
cGuaranteedRecord::cGuaranteedRecord() : cPacketRecord(GetNetPool2()) {}
cStreamRecord::cStreamRecord() : cPacketRecord(GetNetPool4()) {}
