/*
 * Feeds level data into a spawner the trigger owns and answers a request for an entity by
 * releasing one item. Successful requests share one entity, so the spawn pools can count items
 * that are not entities themselves. The spawner joins the module's list on construction and leaves
 * it on destruction.
 */
#include "levelobjects/scenery/shrimp_trigger.h"

#include "god/god_database.h"
#include "levelobjects/trigger/payload_words.h"
#include "levelobjects/scenery/shrimps.h"

#include <cstring>
#include <limits>

namespace {

constexpr int kModelRecord = 3;

}  // namespace

ShrimpTrigger::ShrimpTrigger() { spawner.Init(this); }

// The module's list holds a bare pointer to the spawner member, so the spawner must be out of it
// before the member's memory goes.
ShrimpTrigger::~ShrimpTrigger() {
    spawner.ClearItems();
    Shrimps::RemoveSpawner(&spawner);
}

void ShrimpTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint8_t* p = it.Payload();
        const std::uint32_t size = it.PayloadSize();
        switch (it.Id()) {
            case 0:
            case 1: {
                GodID id;
                if (size < sizeof id) break;
                std::memcpy(&id, p, sizeof id);
                if (it.Id() == 0) {
                    modelId = id;
                    if (!id.IsNone()) GodAssetRequest(id, kModelRecord, nullptr, nullptr, nullptr);
                } else if (!id.IsNone()) {
                    // A none id does not replace an earlier path. The path is only named here; the
                    // spawner looks it up when it spawns.
                    pathId = id;
                }
                break;
            }
            case 2:
                if (size >= 4) itemSpeed = FloatAt(p);
                break;
            case 3:
                // A negative count means no limit: -1 is stored as kUnlimited.
                if (size >= 4) remaining = IntAt(p) < 0 ? kUnlimited : IntAt(p);
                break;
            case 4:
                if (size >= 4) spawnChance = FloatAt(p);
                break;
            default:
                break;
        }
    }
}

// Adding to a count saturates: a count the pools raise past the top is
// unlimited, not negative.
void ShrimpTrigger::SetNumSpawnableEntities(int add, int n) {
    if (!add) {
        remaining = n < 0 ? kUnlimited : n;
        return;
    }
    // Unlimited stays unlimited, even when n is negative.
    if (remaining == kUnlimited) return;
    // Summed in 64 bits so that the addition cannot overflow before it is clamped: 0x7FFFFFFE plus
    // 5 ends as kUnlimited.
    const std::int64_t sum = std::int64_t{remaining} + n;
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    remaining = static_cast<std::int32_t>(sum > kUnlimited ? kUnlimited : sum < lowest ? lowest : sum);
}

GameEntity* ShrimpTrigger::CreateEntity() {
    // Spawning comes first, so a failed chance test or an empty pool does not create the shared
    // entity.
    if (!spawner.Spawn()) return nullptr;
    return Shrimps::SharedEntityFor(this);
}
