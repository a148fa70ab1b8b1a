#pragma once
// Asks the game object database for the level's pickup assets; each one,
// once loaded, names the model of one pickup type.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CPickupSelector : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CPickupSelector";
    static constexpr std::uint32_t kConsoleSize = 0x30;
    static constexpr int kPickupAssetType = 43;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // {u32 count, count x GodID}: the count is bounded by what the payload
    // holds. Returns how many ids were requested.
    static int RequestPickupAssets(const std::uint8_t* payload, std::uint32_t size);
};
