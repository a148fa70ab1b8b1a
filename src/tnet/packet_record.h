#pragma once
// The packet engine's queue records. Each queued message is one record in
// a list whose nodes come from a network pool; the message's bits are
// copied into a block of the same pool.

#include "tnet/player_mask.h"

#include <cstdint>

class cAllocator;

// Delivery classes of the packet engine.
enum eDeliveryClass : int {
    eDeliveryUnguaranteed = 0,  // sent once, never acknowledged
    eDeliveryInOrder = 1,       // guaranteed, delivered in sending order
    eDeliveryEndpoint = 2,      // session control, guaranteed, in order
    eDeliveryStream = 3,        // voice, sent once
    eDeliveryUnordered = 4,     // guaranteed, delivered on arrival
};
constexpr int kDeliveryClassCount = 5;

class cPacketRecord {
public:
    virtual ~cPacketRecord() = default;
    // Takes ceil(bits / 8) bytes from the record's pool; false when it has none.
    virtual bool copyIn(const void* data, std::uint32_t bits);
    virtual void freeCopy();

    // Sets the mask with its highest and lowest player.
    void setPlayers(std::uint16_t mask);
    // Clears the players' bits and recomputes the bounds; true when none is left.
    bool clearPlayers(std::uint16_t mask);

    std::uint32_t seq = 0;
    std::uint16_t players = 0;
    std::uint8_t highest = 0;
    std::uint8_t lowest = 0;
    std::int32_t queued = 0;
    std::uint8_t* copy = nullptr;
    std::uint32_t bits = 0;

protected:
    explicit cPacketRecord(cAllocator* pool) : m_pool(pool) {}

private:
    cAllocator* m_pool;
};

class cUnguaranteedRecord final : public cPacketRecord {
public:
    cUnguaranteedRecord();
};

class cGuaranteedRecord final : public cPacketRecord {
public:
    cGuaranteedRecord();
    std::int32_t nextSend[kNetMaxPlayers] = {};  // when it is next due, per player
    std::uint32_t prev[kNetMaxPlayers] = {};     // previous sequence of the player's chain
};

class cStreamRecord final : public cPacketRecord {
public:
    cStreamRecord();
    std::uint32_t prev[kNetMaxPlayers] = {};
};

// An acknowledgement waiting to go out to the player that sent the message.
struct cAckRecord {
    std::uint32_t seq;
    std::int32_t due;
    std::int32_t expiry;
    std::uint16_t players;
    std::uint8_t highest;
    std::uint8_t lowest;
};
