/*
 * Hands itself to the objective manager when built and, while its attributes are read, requests
 * the script data records and fills the message list it owns. That list is freed before each new
 * read and again in the destructor.
 */
#include "levelobjects/mission/level_script_trigger.h"

#include "god/god_database.h"
#include "levelobjects/mission/objective_manager.h"
#include "world/proximity/proximity.h"

// This resets every objective slot, so objectives have to be added after the trigger is built.
LevelScriptTrigger::LevelScriptTrigger() { ObjectiveManager::SetLevelScriptTrigger(this); }

LevelScriptTrigger::~LevelScriptTrigger() {
    ProximityMessageListFree(m_messageList);
    m_messageList = nullptr;
}

void LevelScriptTrigger::HandleAttributes(const AttributePacket& packet) {
    GodAssetRequest(kScriptDataRecord, kScriptDataType, nullptr, nullptr, nullptr);
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() == 0) {
            ProximityMessageListFree(m_messageList);
            m_messageList = nullptr;
            ReadMessageList(it.Payload(), it.PayloadSize(), &m_messageList);
        } else if (it.Id() == 1 || it.Id() == 2) {
            // A short payload or a zero word requests nothing.
            std::uint32_t w[2] = {};
            if (it.Read(w, sizeof w) && w[0] != 0 && w[1] != 0)
                GodAssetRequest(GodID{w[0], w[1]}, kScriptDataType, nullptr, nullptr, nullptr);
        }
    }
}
