/*
 * Gathers a dog's settings from the level packet, requests the records they name, and creates the
 * dog when its model can be found. HandleAttributes fills the members, EntityData packs them into
 * the form the entity takes, and CreateEntity passes that on. The scene id may come later, through
 * the SceneArrived callback, which writes into the trigger's own m_scene. The trigger owns its
 * creation list until it is destroyed.
 */
#include "levelobjects/spawning/dog_trigger.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "world/animation/anim_system.h"
#include "world/classes/dog_entity.h"
#include "world/proximity/proximity.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kNumberType = 1;
constexpr int kModelType = 3;
constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;
constexpr int kNamedObjectType = 44;
constexpr int kKind48Type = 48;
constexpr int kCharacterAnimKind = 2;
// Half a degree in radians, so multiplying by a whole view angle gives the half angle its cosine
// is taken of.
constexpr float kHalfDegree = 0.008726646f;

int SceneArrived(GodAsset* record, void* user1, void*) {
    // A record that is not a number leaves the scene id as it was; a number is cut to its low 16
    // bits.
    if (const GodValue* number = GodAsValue(record))
        static_cast<DogTrigger::Scene*>(user1)->sceneId = static_cast<std::uint16_t>(number->value);
    return 0;
}

float AsFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

}  // namespace

DogTrigger::~DogTrigger() { FreeMessageList(&m_creationList); }

void DogTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The model's request depends on m_useKind48, whose id follows the model's, so these words are
    // read before the main pass.
    ReadLeadingWords(packet, kClassName, {{eAttrUseKind48, &m_useKind48}, {eAttrExtra, &m_extra}});
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) ReadAttribute(it);
}

void DogTrigger::ReadAttribute(const AttributeIterator& it) {
    const std::uint32_t size = it.PayloadSize();
    // Every attribute handled below needs at least one word, so a shorter payload is skipped
    // whole.
    if (size < 4) return;
    const std::uint32_t word = it.ReadU32();
    const auto value = static_cast<std::int32_t>(word);
    const float f = it.ReadFloat();
    switch (it.Id()) {
    case eAttrObjectName:
        m_objectNameId = AttributeGodID(it);
        RequestAttributeRecord(m_objectNameId, kNamedObjectType);
        break;
    case eAttrModel:
        m_modelId = AttributeGodID(it);
        if (!m_modelId.IsNone())
            GodAssetRequest(m_modelId, m_useKind48 ? kKind48Type : kModelType, nullptr, nullptr, nullptr);
        break;
    case eAttrScriptClass:
        m_scriptClassId = AttributeGodID(it);
        RequestAttributeRecord(m_scriptClassId, kScriptClassType);
        break;
    case eAttrTask:
        m_taskId = AttributeGodID(it);
        if (m_taskId.first != 0) GodAssetRequest(m_taskId, kTaskType, nullptr, nullptr, nullptr);
        break;
    // Side 0 in the data is stored as 2; the member's own default of 0 remains only when the
    // attribute is absent.
    case eAttrSide: m_side = value == 0 ? 2 : value; break;
    case eAttrCreationMessages:
        ReplaceMessageList(it, &m_creationList);
        break;
    // A view of 90 degrees becomes cos(45 degrees), about 0.707, so a wider view gives a smaller
    // number.
    case eAttrViewH: m_viewCosH = std::cos(f * kHalfDegree); break;
    case eAttrViewV: m_viewCosV = std::cos(f * kHalfDegree); break;
    case eAttrSense1: m_sense1 = f * 100.0f; break;
    case eAttrSense2: m_sense2 = f * 100.0f; break;
    case eAttrSense3: m_sense3 = word; break;
    case eAttrSense4: m_sense4 = f * 100.0f; break;
    case eAttrHitPoints: m_hitPoints = value; break;
    case eAttrScene: {
        const GodID id = AttributeGodID(it);
        if (!id.IsNone()) GodAssetRequest(id, kNumberType, SceneArrived, &m_scene, nullptr);
        break;
    }
    case eAttrSceneMessages:
    case eAttrSceneMessages + 1:
    case eAttrSceneMessages + 2: {
        // An empty list leaves the index as it was.
        MessageList* list = nullptr;
        if (ReadMessageList(it.Payload(), size, &list) && list) {
            // Only the first index is kept, so the temporary list is freed at once. Ids 16 to 18
            // fill entries 0 to 2; entries 3 and 4 have no attribute.
            m_messageIndex[it.Id() - eAttrSceneMessages] = static_cast<std::int16_t>(list->messages[0]);
            ProximityMessageListFree(list);
        }
        break;
    }
    default: break;
    }
}

DogTriggerData DogTrigger::EntityData() const {
    DogTriggerData d;
    d.namedObject = m_objectNameId;
    d.model = m_modelId;
    d.stateMachine = m_scriptClassId;
    d.taskList = m_taskId;
    d.side = m_side;
    d.hitPoints = m_hitPoints;
    d.viewCosH = m_viewCosH;
    d.viewCosV = m_viewCosV;
    d.visionDistance = m_sense1;
    d.alertVisionDistance = m_sense2;
    // The word was stored untouched, so its bits are reinterpreted here, not converted: the
    // default 0x3F000000 becomes 0.5.
    d.attackFactor = AsFloat(m_sense3);
    d.aiDistance = m_sense4;
    d.aiParamA = m_sense5;
    d.aiParamB = m_sense6;
    d.sceneValues[0] = static_cast<std::int16_t>(m_scene.key);
    d.sceneValues[1] = static_cast<std::int16_t>(m_scene.sceneId);
    // Two bytes share one value, a low and b high: the defaults 1 and 1 give 1 + 256 = 257.
    d.sceneValues[2] = static_cast<std::int16_t>(m_scene.a | (m_scene.b << 8));
    for (int i = 0; i < 5; ++i) d.actionMessages[i] = m_messageIndex[i];
    return d;
}

GameEntity* DogTrigger::CreateEntity() {
    if (m_modelId.IsNone() || !GodAssetFind(m_modelId)) return nullptr;
    // A full animation pool stops the creation unless this trigger may evict; with the flag set
    // the attempt goes ahead with no free entry.
    if (AnimObjectPoolFree(kCharacterAnimKind) < 1 && !HasFlag(eFlagMayEvict)) return nullptr;
    DogEntity* dog = DogEntity::Create(this, EntityData());
    if (dog) HostLog("dog trigger: a dog of side %d with %d hit points\n", m_side, m_hitPoints);
    return dog;
}

void DogTrigger::SendCreationMessages(AIObject* dogAI) {
    // Raising the list's capacity above five stops the build here, so the documented limit cannot
    // drift from what is sent.
    static_assert(kMaxCreationMessages >= kMessageListEntries, "a list's messages are all sent");
    if (dogAI) SendMessageList(this, m_creationList, nullptr, dogAI);
}
