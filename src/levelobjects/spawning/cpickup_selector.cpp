/*
 * Turns each id list in the level packet into asset requests, without waiting for the assets or
 * keeping the ids.
 */
#include "levelobjects/spawning/cpickup_selector.h"

#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "levelobjects/trigger/payload_words.h"

#include <cstring>

void CPickupSelector::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0) RequestPickupAssets(it.Payload(), it.PayloadSize());
}

int CPickupSelector::RequestPickupAssets(const std::uint8_t* payload, std::uint32_t size) {
    if (!payload || size < 4) return 0;
    const std::uint32_t count = U32At(payload);
    const std::uint32_t room = (size - 4) / 8;
    // A payload of 20 bytes has room for (20 - 4) / 8 = 2 ids, so a count of 5 is cut to 2 and no
    // read passes the end.
    const std::uint32_t n = count < room ? count : room;
    for (std::uint32_t i = 0; i < n; ++i) {
        GodID id;
        std::memcpy(&id, payload + 4 + 8 * i, 8);
        GodAssetRequest(id, kPickupAssetType, nullptr, nullptr, nullptr);
    }
    return static_cast<int>(n);
}
