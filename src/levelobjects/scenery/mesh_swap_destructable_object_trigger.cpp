/*
 * Adds the two models to the damage settings read by the base class and turns the whole into an
 * entity. Attributes are read when the level data arrives and the models requested then;
 * CreateEntity later packs the fields into one data block and hands it to the entity class, or
 * gives null while the intact model is not in the database.
 */
#include "levelobjects/scenery/mesh_swap_destructable_object_trigger.h"

#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "world/classes/mesh_swap_destructable_entity.h"

namespace {

constexpr int kModelType = 3;
constexpr int kKind48Type = 48;

}  // namespace

void MeshSwapDestructableObjectTrigger::HandleAttributes(const AttributePacket& packet) {
    DestructableObjectTrigger::HandleAttributes(packet);
    // The record type of the models comes first.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        if (it.Id() == eAttrUseKind48) m_useKind48 = static_cast<std::int32_t>(it.ReadU32());
        if (it.Id() == eAttrExtra) m_extra = static_cast<std::int32_t>(it.ReadU32());
    }
    // By this second pass m_useKind48 is final, so a model that stands before the switch in the
    // packet is still requested as type 48.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != eAttrModel && it.Id() != eAttrDestroyedModel) continue;
        GodID& id = it.Id() == eAttrModel ? m_modelId : m_destroyedModelId;
        // Read straight into the member; when the read fails, nothing is requested.
        if (!it.Read(&id, sizeof id)) continue;
        if (!id.IsNone()) GodAssetRequest(id, m_useKind48 ? kKind48Type : kModelType, nullptr, nullptr, nullptr);
    }
}

MeshSwapDestructableData MeshSwapDestructableObjectTrigger::EntityData() const {
    MeshSwapDestructableData d;
    d.model = m_modelId;
    d.destroyedModel = m_destroyedModelId;
    d.stateMachine = m_scriptClassId;
    d.taskList = m_taskId;
    d.namedObject = m_objectNameId;
    // This is the effect number as it stands now: 0 if its record has not arrived by the time the
    // entity is made.
    d.destructionParticles = m_effectId;
    d.hitPoints = m_hitPoints;
    d.keepCollision = m_keepCollision != 0;
    d.side1Hits = m_hurtBySide1;
    d.side2Hits = m_hurtBySide2;
    d.bulletDamage = m_hurtByBullets;
    d.explosionDamage = m_hurtByBlasts;
    return d;
}

GameEntity* MeshSwapDestructableObjectTrigger::CreateEntity() {
    if (m_modelId.IsNone() || !GodAssetFind(m_modelId)) return nullptr;
    return MeshSwapDestructableEntity::Create(this, EntityData());
}
