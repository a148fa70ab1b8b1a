/*
 * Collects the settings of an animated background object from level data and creates its entity
 * from them. HandleAttributes reads the section twice, first for the model type and then for
 * everything else, requesting the records it names along the way. CreateEntity later packs the
 * members into an AnimatedBGTriggerData through FillEntityData and keeps a handle to the result.
 * The trigger owns its collision message list, and a table of hooks shared by all these triggers
 * receives flag base declarations.
 */
#include "levelobjects/scenery/animated_bg_trigger.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/trigger/payload_words.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "world/classes/animated_bg_entity.h"
#include "world/proximity/proximity.h"

namespace {

constexpr int kClumpRecord = 3;
constexpr int kAltModelRecord = 48;
constexpr int kNamedObjectRecord = 46;
constexpr int kScriptClassRecord = 10;
constexpr int kTaskRecord = 12;

// A hook table the game installs once at start-up.
AnimatedBGTriggerServices g_services;

// -1 is kept as a marker for the default; any other value is halved, so 90 becomes 45.
float HalfUnlessDefault(float value) { return value == -1.0f ? -1.0f : value * 0.5f; }

}  // namespace

void SetAnimatedBGTriggerServices(const AnimatedBGTriggerServices& services) { g_services = services; }
const AnimatedBGTriggerServices& GetAnimatedBGTriggerServices() { return g_services; }

AnimatedBGTrigger::AnimatedBGTrigger() = default;

AnimatedBGTrigger::~AnimatedBGTrigger() {
    // ReadAttribute stores the list of attribute 40 in this member, and the trigger owns it until
    // here.
    FreeMessageList(&m_collisionMessages);
    // The scene value's record may still be on its way.
    GodAssetDropRequestsInto(this, sizeof *this);
}

// Sides 1 and 2 map to the banks crosswise, 1 to bank 2 and 2 to bank 1; every other side shares
// bank 4.
int AnimatedBGTrigger::GetPoolBank() const {
    if (m_side == 1) return 2;
    if (m_side == 2) return 1;
    return 4;
}

void AnimatedBGTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The model type decides how the models are asked for, wherever it
    // stands in the section.
    ReadFirstPass(packet);
    // Attributes 3 and 4 were taken by the first pass. The models must wait for this second one
    // because RequestModel picks the record type from m_altModelType.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() != 3 && it.Id() != 4) ReadAttribute(it);
}

void AnimatedBGTrigger::ReadFirstPass(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        if (it.Id() == 3) m_altModelType = it.ReadU32();
        if (it.Id() == 4) m_word4 = it.ReadU32();
    }
}

void AnimatedBGTrigger::RequestModel(GodID id) const {
    // No callback is given: the request just brings the record in, and CreateEntity checks for the
    // model with GodAssetFind.
    if (!id.IsNone()) GodAssetRequest(id, m_altModelType ? kAltModelRecord : kClumpRecord, nullptr, nullptr, nullptr);
}

void AnimatedBGTrigger::ReadAttribute(const AttributeIterator& it) {
    // Handles attributes in two groups. Those in the first switch check their own payloads and
    // return; the rest fall through to the common size check and are read as a single word.
    const std::uint32_t id = it.Id();
    // Ids and lists first; every other attribute is one word.
    switch (id) {
        case 0:
            m_model = AttributeGodID(it);
            RequestModel(m_model);
            return;
        case 2:
            m_destroyedModel = AttributeGodID(it);
            RequestModel(m_destroyedModel);
            return;
        case 5:
        case 6: {
            GodID& name = id == 5 ? m_entityNameId : m_entityNameId2;
            name = AttributeGodID(it);
            // Just the first word decides here, whereas the other ids are tested with IsNone.
            if (name.first != 0) GodAssetRequest(name, kNamedObjectRecord, nullptr, nullptr, nullptr);
            return;
        }
        case 7:
            m_scriptClass = AttributeGodID(it);
            RequestAttributeRecord(m_scriptClass, kScriptClassRecord);
            return;
        case 8: {
            const GodID task = AttributeGodID(it);
            // An empty task id keeps the task read before, unlike the model ids above, which are
            // overwritten even by none.
            if (task.IsNone()) return;
            m_task = task;
            GodAssetRequest(m_task, kTaskRecord, nullptr, nullptr, nullptr);
            return;
        }
        case 16: {
            const GodID value = AttributeGodID(it);
            // The callback gets this trigger's address, which is why the destructor drops requests
            // still pending.
            if (!value.IsNone()) GodAssetRequest(value, GodValue::kType, SceneValueArrived, this, nullptr);
            return;
        }
        case 17:
        case 18:
        case 19: {
            MessageList* list = nullptr;
            if (ReadMessageList(it.Payload(), it.PayloadSize(), &list)) {
                // Attributes 17, 18 and 19 fill entries 0, 1 and 2. Each keeps just the first
                // message of its list, cut to 16 bits, so the temporary list is freed at once.
                m_actionMessages[id - 17] = static_cast<std::int16_t>(list->messages[0]);
                ProximityMessageListFree(list);
            }
            return;
        }
        case 20: {
            const GodID path = AttributeGodID(it);
            // No record is requested for the path; the id is resolved in FillEntityData, when the
            // entity is made.
            if (!path.IsNone()) m_splinePath = path;
            return;
        }
        case 31:
            m_mwScriptClass = AttributeGodID(it);
            RequestAttributeRecord(m_mwScriptClass, kScriptClassRecord);
            return;
        case 40: {
            ReplaceMessageList(it, &m_collisionMessages);
            return;
        }
        default:
            break;
    }
    // U32At and FloatAt read four bytes straight from the payload, so shorter ones must stop here.
    if (it.PayloadSize() < 4) return;
    const std::uint8_t* p = it.Payload();
    const std::uint32_t word = U32At(p);
    const auto value = static_cast<std::int32_t>(word);
    switch (id) {
        case 1: m_swapWhenDestroyed = word; break;
        case 10: m_hitPoints = FloatAt(p); break;
        case 11: m_side = value; break;
        case 12: m_hurtBySide1 = value; break;
        case 13: m_hurtBySide2 = value; break;
        case 14: m_hurtByBullets = value; break;
        case 15: m_hurtByExplosions = value; break;
        case 21: m_speed = FloatAt(p); break;
        case 22: m_useSpeed2 = word; break;
        case 23: m_speed2 = FloatAt(p); break;
        case 24: m_word24 = word; break;
        case 25: m_hasMountedWeapon = word; break;
        case 26: m_mwKind = value; break;
        case 27: m_mwAttachIndex = value; break;
        // Also sets the ammo, which attribute 29 can then replace: 28 with 5 followed by 29 with
        // 20 leaves 5 and 20. In the opposite order the ammo ends as 5.
        case 28: m_mwKeepCrosshair = m_mwAmmo = value; break;
        case 29: m_mwAmmo = value; break;
        case 30: m_mwFlags = value; break;
        case 32: m_mwShowWeapon = value; break;
        case 33: m_mwShowMount = value; break;
        case 34: m_mwShowShield = value; break;
        case 35: m_mwPitchLimit = HalfUnlessDefault(FloatAt(p)); break;
        case 36: m_mwYawLimit = HalfUnlessDefault(FloatAt(p)); break;
        case 37: m_mwReloadAmmo = value; break;
        case 38: m_mwTurnRate = FloatAt(p); break;
        case 39: m_mwZoomTurnRate = FloatAt(p); break;
        case 41:
        case 42:
            // Attributes 41 and 42 map to bases 0 and 1. A zero word is stored but declares
            // nothing.
            m_flagBase[id - 41] = word;
            if (word == 0) break;
            // The hook is optional: without one the declaration is merely logged, and the word
            // stays in m_flagBase.
            if (g_services.declareFlagBase)
                g_services.declareFlagBase(static_cast<int>(id - 41), this);
            else
                HostLog("animated trigger: flag base %u declared; no flag rules take it\n", id - 41);
            break;
        default: break;
    }
}

int AnimatedBGTrigger::SceneValueArrived(GodAsset* record, void* trigger, void*) {
    const GodValue* value = GodAsValue(record);
    // Fills the middle one of the three scene values, keeping the low 16 bits. A record that is
    // not a number leaves it unchanged.
    if (value && trigger) static_cast<AnimatedBGTrigger*>(trigger)->m_sceneBlock[1] = static_cast<std::int16_t>(value->value);
    return 1;
}

// Copies the settings into the form the entity takes. Words that act as switches become true for
// any nonzero value, and of the collision messages just their presence is passed on, so the list
// stays with the trigger.
void AnimatedBGTrigger::FillEntityData(AnimatedBGTriggerData* data) const {
    data->model = m_model;
    data->destroyedModel = m_destroyedModel;
    data->stateMachine = m_scriptClass;
    data->taskList = m_task;
    data->namedObject = m_entityNameId;
    // The name is looked up at this moment: a path that has not yet been tied to its named object
    // gives null, and the entity data then carries no spline.
    data->spline = m_splinePath.IsNone() ? nullptr : SplinePath::FromNamedObject(m_splinePath);
    data->splineSpeeds[0] = m_speed;
    data->splineSpeeds[1] = m_speed2;
    data->secondSpeed = m_useSpeed2 != 0;
    for (int i = 0; i < 3; ++i) data->sceneValues[i] = m_sceneBlock[i];
    for (int i = 0; i < kActionMessages; ++i) data->actionMessages[i] = m_actionMessages[i];
    data->side = m_side;
    data->hitPoints = m_hitPoints;
    data->side1Hits = m_hurtBySide1;
    data->side2Hits = m_hurtBySide2;
    data->bulletDamage = m_hurtByBullets;
    data->explosionDamage = m_hurtByExplosions;
    data->destroyedSwap = m_swapWhenDestroyed != 0;
    data->collisionMessages = m_collisionMessages != nullptr;
    data->mountedWeapon = m_hasMountedWeapon != 0;
    data->attachIndex = m_mwAttachIndex;
}

GameEntity* AnimatedBGTrigger::CreateEntity() {
    // Without a model id, or while the model's record has not arrived, no entity is made and the
    // caller gets null.
    if (m_model.IsNone() || !GodAssetFind(m_model)) return nullptr;
    AnimatedBGTriggerData data;
    FillEntityData(&data);
    AnimatedBGEntity* entity = AnimatedBGEntity::Create(this, data);
    if (!entity) return nullptr;
    // The trigger remembers the entity through a handle, stored just after creation has succeeded;
    // a failed attempt leaves the previous handle.
    StoreEntityHandle(&m_entity, entity);
    return entity;
}
