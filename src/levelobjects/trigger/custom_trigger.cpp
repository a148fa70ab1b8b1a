/*
 * Reads a scripted prop's models, script class, task, message lists and scene keys, requesting the
 * referenced records as it goes. CreateEntity later packs the collected ids into one data block
 * for the entity. Scene ids come separately through SceneValueArrived, so they read 0 until then.
 */
#include "levelobjects/trigger/custom_trigger.h"

#include "god/god_database.h"
#include "god/god_value.h"
#include "script/messaging/tavimessman.h"
#include "world/classes/custom_trigger_entity.h"
#include "world/proximity/proximity.h"

#include <cstring>

namespace {

constexpr int kModelRecord = 3;
constexpr int kScriptClassRecord = 10;
constexpr int kTaskRecord = 12;

// A payload too short for two words yields a default id, which the callers then do not request.
GodID IdAt(const AttributeIterator& it) {
    std::uint32_t w[2] = {};
    return it.Read(w, sizeof w) ? GodID{w[0], w[1]} : GodID{};
}

}  // namespace

CustomTrigger::~CustomTrigger() {
    ProximityMessageListFree(m_startList);
    ProximityMessageListFree(m_sendList);
    m_startList = m_sendList = nullptr;
}

// Frees the old list first, so a repeated attribute replaces the list rather than leaking it; an
// unreadable payload leaves null.
void CustomTrigger::ReplaceList(MessageList*& list, const AttributeIterator& it) {
    ProximityMessageListFree(list);
    list = nullptr;
    ReadMessageList(it.Payload(), it.PayloadSize(), &list);
}

void CustomTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id >= 4 && id <= 7) {
            GodID& model = m_modelId[id - 4];
            model = IdAt(it);
            if (!model.IsNone()) GodAssetRequest(model, kModelRecord, nullptr, nullptr, nullptr);
        } else if (id == 0) {
            m_scriptClassId = IdAt(it);
            if (!m_scriptClassId.IsNone()) GodAssetRequest(m_scriptClassId, kScriptClassRecord, nullptr, nullptr, nullptr);
        } else if (id == 1) {
            m_entityTaskId = IdAt(it);
            if (m_entityTaskId.first != 0) GodAssetRequest(m_entityTaskId, kTaskRecord, nullptr, nullptr, nullptr);
        } else if (id == 2) {
            ReplaceList(m_startList, it);
        } else if (id == 3) {
            ReplaceList(m_sendList, it);
        } else if (id == 8 || id == 9) {
            CustomTriggerScene& scene = m_scene[id - 8];
            const GodID record = IdAt(it);
            // Resets the scene id too, so a value from an earlier record does not linger while the
            // new one is loading.
            scene = CustomTriggerScene{};
            // The key is the low 16 bits of the record id's first word.
            scene.key = static_cast<std::uint16_t>(record.first);
            if (!record.IsNone())
                GodAssetRequest(record, GodValue::kType, SceneValueArrived, this, reinterpret_cast<void*>(id - 8));
        }
    }
}

// The slot pointer carries a plain index, 0 or 1, not an address. A record that is not a value
// leaves the scene id as it was.
int CustomTrigger::SceneValueArrived(GodAsset* record, void* trigger, void* slot) {
    const GodValue* value = GodAsValue(record);
    const auto n = reinterpret_cast<std::uintptr_t>(slot);
    if (value && trigger && n < 2) static_cast<CustomTrigger*>(trigger)->m_scene[n].sceneId = static_cast<std::uint16_t>(value->value);
    return 1;
}

GameEntity* CustomTrigger::CreateEntity() {
    CustomTriggerData data;
    data.staticModels[0] = m_modelId[0];
    data.staticModels[1] = m_modelId[1];
    for (int i = 0; i < kModels; ++i) data.animatedModels[i] = m_modelId[i];
    data.stateMachine = m_scriptClassId;
    data.taskList = m_entityTaskId;
    // The memcpy below copies the scene as raw bytes, so the two layouts must stay the same size.
    static_assert(sizeof data.sceneValues == sizeof(CustomTriggerScene));
    std::memcpy(data.sceneValues, &m_scene[0], sizeof data.sceneValues);
    return CustomTriggerEntity::Create(this, data);
}

int CustomTrigger::StartMessage() const { return m_startList ? m_startList->messages[0] : kMessageListEnd; }

// Entries count from 1 while the array counts from 0. A stored 0xFFFF comes back as -1.
int CustomTrigger::SceneId(int n) const {
    if (n < 1 || n > 2) return 0;
    return static_cast<std::int16_t>(m_scene[n - 1].sceneId);
}

// Posts with no target and no subject, stopping at the end marker or after the last slot.
void CustomTrigger::SendMessages() {
    if (!m_sendList) return;
    for (int i = 0; i < kMessageListEntries && m_sendList->messages[i] != kMessageListEnd; ++i) {
        const ScriptCell value = static_cast<ScriptCell>(m_sendList->params[i]);
        tavimessman::PostMessageByIndex(m_sendList->messages[i], nullptr, this, nullptr, &value, 1, true, false);
    }
}
