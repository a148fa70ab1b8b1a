/*
 * Lets scripts steer the fire-and-movement maneuver of a side's squad. Each native reads its
 * arguments by index, finishes the call with Return and only then looks up the squad. A side
 * without a squad changes nothing.
 */
#include "ai/squads/ai_maneuver_natives.h"

#include "ai/squads/squad.h"
#include "god/god_asset.h"
#include "god/god_place.h"
#include "script/image/named_asset.h"
#include "script/natives/core/script_natives.h"

namespace {

constexpr int kNamedPointType = 45;
constexpr int kObjectNameType = 46;

// The position a point name gives: a named point's or an object name's;
// none for other records and unknown names.
const RwV3d* PositionOfName(GodID name) {
    GodAsset* asset = NamedAsset(name);
    if (!asset || (asset->GetType() != kNamedPointType && asset->GetType() != kObjectNameType)) return nullptr;
    // The type test alone does not promise a place, so a failed conversion also gives no position.
    GodPlace* place = GodAsPlace(asset);
    return place ? place->GetPosition() : nullptr;
}

}  // namespace

void AINativeSetFireAndMovementPointFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const int side = call.Int(1);
    call.Return();
    // An unknown name clears the side's point.
    if (Squad* squad = Squad::FindBySide(side)) squad->SetFireAndMovementPoint(PositionOfName(name));
}

void AINativeClearFireAndMovementPoint(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int side = call.Int(0);
    call.Return();
    // Null is also what an unknown name passes, so both routes leave the squad in the same state.
    if (Squad* squad = Squad::FindBySide(side)) squad->SetFireAndMovementPoint(nullptr);
}

void AINativeSetFireAndMovementExclusionEnemyDistance(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The distance comes first and the side second, the order scripts must pass them in.
    const float distance = call.Float(0);
    const int side = call.Int(1);
    call.Return();
    if (Squad* squad = Squad::FindBySide(side)) squad->SetFireAndMovementExclusionEnemyDistance(distance);
}
