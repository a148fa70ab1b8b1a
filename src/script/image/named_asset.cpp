/*
 * Turns a GodID into what it names: a matrix, an entity, a trigger or a place. The helpers check
 * the record's type, and where needed a flag, before they cast, and answer null when it does not
 * fit.
 */
#include "script/image/named_asset.h"

#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_named_point.h"
#include "script/natives/services/native_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

constexpr std::uint32_t kNamedTrigger = 0x1;
constexpr std::uint32_t kNamedEntity = 0x2;

}  // namespace

GodAsset* NamedAsset(GodID name) {
    if (name.first == 0 && name.second == 0) return nullptr;
    return GodAssetFind(name);
}

GodNamedObject* AsNamedObject(GodAsset* asset) {
    if (!asset) return nullptr;
    const int type = asset->GetType();
    return type == 44 || type == 46 ? static_cast<GodNamedObject*>(asset) : nullptr;
}

const RwMatrix* NamedPointMatrix(GodAsset* asset) {
    if (!asset || asset->GetType() != GodNamedPoint::kType) return nullptr;
    return static_cast<GodNamedPoint*>(asset)->matrix;
}

GameEntity* NamedEntity(GodAsset* asset) {
    GodNamedObject* named = AsNamedObject(asset);
    if (!named || !(named->flags & kNamedEntity)) return nullptr;
    // The record holds a handle value, not a pointer, so the entity is looked up afresh on each
    // call.
    return EntityFromHandleValue(static_cast<EntityHandle>(named->target));
}

Trigger* NamedTrigger(GodAsset* asset) {
    GodNamedObject* named = AsNamedObject(asset);
    if (!named || !(named->flags & kNamedTrigger)) return nullptr;
    auto resolve = GetNativeTriggerServices().namedObjectTrigger;
    // Without a resolver installed, no trigger is found.
    return resolve ? resolve(named) : nullptr;
}

NamedPlace PlaceOfName(GodID name) {
    GodAsset* asset = NamedAsset(name);
    // The answer points into the record's own matrix, so it must not outlive the record.
    if (const RwMatrix* m = NamedPointMatrix(asset)) return {&m->pos, &m->at};
    GodNamedObject* named = AsNamedObject(asset);
    if (!named) return {};
    // The entity flag wins when both are set. A bound entity that is not found gives an empty
    // place, with no fall back to the record's own position.
    if (named->flags & kNamedEntity) {
        GameEntity* entity = NamedEntity(asset);
        return entity ? NamedPlace{entity->GetPosition(), entity->GetForward()} : NamedPlace{};
    }
    if (named->flags & kNamedTrigger) {
        Trigger* trigger = NamedTrigger(asset);
        auto matrix = GetNativeTriggerServices().matrix;
        const RwMatrix* m = trigger && matrix ? matrix(trigger) : nullptr;
        return m ? NamedPlace{&m->pos, &m->at} : NamedPlace{};
    }
    return {named->GetPosition(), named->GetDirection()};
}
