#include "god/god_named_object.h"

#include "ai/path_graph_node.h"
#include "core/math_routines.h"
#include "world/entity_handle.h"

int GodNamedObject::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entry;
    GodReadRefEntries(stream, header.BodyLength4(), &entry, 1);
    if (entry.Kind() == 1) nameEntry = entry;
    return 1;
}

const RwV3d* GodNamedObject::GetPosition() {
    if (flags & kEntity) {
        GameEntity* entity = EntityFromHandle(static_cast<EntityHandle>(target));
        return entity ? EntityWorldPosition(entity) : nullptr;
    }
    if (flags & kOwnPlace) return placeObject ? placeObject->PlacePosition() : nullptr;
    if (flags & kPathNode) {
        auto* node = reinterpret_cast<const PathGraphNode*>(target);
        return node ? &node->position : nullptr;
    }
    return nullptr;
}

const RwV3d* GodNamedObject::GetDirection() {
    if (flags & kEntity) {
        GameEntity* entity = EntityFromHandle(static_cast<EntityHandle>(target));
        return entity ? EntityWorldAt(entity) : nullptr;
    }
    if (flags & kOwnPlace) return placeObject ? placeObject->PlaceDirection() : nullptr;
    if (flags & kPathNode) {
        auto* node = reinterpret_cast<const PathGraphNode*>(target);
        if (!node || (node->flags & PathGraphNode::kHasOrientation) == 0) return nullptr;
        Quat q{node->orientation[0], node->orientation[1], node->orientation[2], node->orientation[3]};
        QuatNormalize(&q, &q);
        RwMatrix rotation{};
        MatrixFromQuat(&rotation, &q);
        direction = rotation.at;
        return &direction;
    }
    return nullptr;
}
