/*
 * Helpers that turn level object attributes into record ids, plain words and held message lists.
 * The list helpers share one ownership rule: the caller's pointer either owns a list or is null.
 */
#include "levelobjects/trigger/trigger_attributes.h"

#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "levelobjects/trigger/trigger.h"
#include "world/proximity/proximity.h"

GodID AttributeGodID(const AttributeIterator& it) {
    GodID id;
    it.Read(&id, sizeof id);
    return id;
}

void RequestAttributeRecord(GodID id, int type) {
    if (!id.IsNone()) GodAssetRequest(id, type, nullptr, nullptr, nullptr);
}

void ReadLeadingWords(const AttributePacket& packet, const char* section,
                      std::initializer_list<std::pair<std::uint32_t, std::int32_t*>> words) {
    for (AttributeIterator it(packet, section); !it.AtEnd(); it.Next()) {
        // Skipped before matching, so a short duplicate cannot disturb a word already read.
        if (it.PayloadSize() < 4) continue;
        for (const auto& [id, word] : words)
            if (it.Id() == id) *word = static_cast<std::int32_t>(it.ReadU32());
    }
}

void ReplaceMessageList(const AttributeIterator& it, MessageList** held) {
    // Freed and nulled first, so the new list is read into an empty holder.
    FreeMessageList(held);
    Trigger::ReadMessageList(it.Payload(), it.PayloadSize(), held);
}

void FreeMessageList(MessageList** held) {
    if (*held) ProximityMessageListFree(*held);
    *held = nullptr;
}
