#pragma once
// Names in native arguments: a GodID resolves to a loaded record of the
// game object database, which is read only as what its type says. Named
// objects (types 44 and 46) give entities and triggers, named points (type
// 45) a matrix; a record of another type names nothing here.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"

class GameEntity;
class GodAsset;
class GodNamedObject;
class Trigger;

// None for (0, 0) and for a record not loaded.
GodAsset* NamedAsset(GodID name);
// The record as a named object (types 44 and 46), or none.
GodNamedObject* AsNamedObject(GodAsset* asset);
// The matrix of a named point (type 45), or none.
const RwMatrix* NamedPointMatrix(GodAsset* asset);
// The live entity a named object is bound to (its entity flag set), or none.
GameEntity* NamedEntity(GodAsset* asset);
// The place a name stands for: a named point's matrix, the live entity or
// trigger a named object is bound to, or what else the record names (a path
// node). The direction is none for a place without one.
struct NamedPlace {
    const RwV3d* position = nullptr;
    const RwV3d* direction = nullptr;
};
NamedPlace PlaceOfName(GodID name);

// The live trigger a named object is bound to (its trigger flag set), or
// none; asked of the trigger area, so a trigger that died is not found.
Trigger* NamedTrigger(GodAsset* asset);
