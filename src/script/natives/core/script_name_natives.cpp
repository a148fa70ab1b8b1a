/*
 * Serves the natives that look up objects by name and then read, move or command them. A GodID
 * from the script is turned into an asset, and the asset into an entity, a trigger or a named
 * point; the lookups are tried in a fixed order and the first that succeeds decides. Getters
 * answer 0 when nothing is found, while movers leave things as they are. Natives that act on an
 * entity read their arguments and close the call before they touch it. Trigger matrices and AI
 * goals go through the game's service table, whose entries may be null and are tested before use.
 */
#include "script/natives/core/script_name_natives.h"

#include "god/god_named_object.h"
#include "god/god_place.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/messaging/message_trigger_services.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "world/animation/attach_points.h"
#include "world/entity/game_entity.h"

namespace {

// Bits of GodNamedObject::flags, tested with a mask, so one object may carry several of them.
// NativeIsNameValid settles which one counts.
constexpr std::uint32_t kNamedTrigger = 0x1;
constexpr std::uint32_t kNamedEntity = 0x2;
constexpr std::uint32_t kNamedPathNode = 0x10;
constexpr std::uint32_t kNamedLevelObject = 0x80;
// Sent as the fourth cell of SetTaskCommand_TurnToPoint, in float bits like the three before it.
constexpr float kTurnToPointTime = 300.0f;

// Null stands for both "no trigger" and "no matrix service installed"; callers treat either one as
// having no place to go to.
const RwMatrix* TriggerMatrix(const Trigger* trigger) {
    auto matrix = GetNativeTriggerServices().matrix;
    return trigger && matrix ? matrix(trigger) : nullptr;
}

// A null vector reads as 0, which lets callers pass on a failed lookup unchecked. An axis other
// than 0 or 1 reads z.
float Component(const RwV3d* v, int axis) {
    if (!v) return 0.0f;
    return axis == 0 ? v->x : axis == 1 ? v->y : v->z;
}

// Zero is also a real coordinate, so the result alone doesn't tell a script whether the name had a
// position.
void PositionFromName(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    call.ReturnFloat(Component(PlaceOfName(call.God(0)).position, axis));
}

void OrientationFromName(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    call.ReturnFloat(Component(PlaceOfName(call.God(0)).direction, axis));
}

// Takes the handle of an AI object rather than a name, and reads the forward vector of its entity.
// A handle without an entity gives 0.
void OrientationFromAIObject(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    GameEntity* entity = NativeEntityOfAIObject(call.Word(0));
    call.ReturnFloat(Component(entity ? entity->GetForward() : nullptr, axis));
}

// The world matrix of the entity's attach point; a zero matrix when the
// entity has no model.
RwMatrix AttachPointMatrix(GameEntity* entity, std::uint32_t tag) {
    // Zeroed first, so that without a clump each component reads as 0. The entity is used
    // unchecked: callers test it before they get here.
    RwMatrix m{};
    RpClump* clump = entity->m_renderClump.Get();
    if (clump) AttachPointGetMatrix(clump, &m, tag, 0);
    return m;
}

// Shared by the six attach point getters. The flag picks the row of the matrix, forward direction
// or position, and the axis picks the component in it. The whole matrix is built anew for each
// component, so a script that reads x, y and z does the lookup three times.
void AttachPointFromNamedEntity(const ScriptNativeRecord* record, int axis, bool forward) {
    NativeCall call(record);
    GameEntity* entity = NamedEntity(NamedAsset(call.God(0)));
    const auto tag = call.Word(1);
    float value = 0.0f;
    if (entity) {
        const RwMatrix m = AttachPointMatrix(entity, tag);
        value = Component(forward ? &m.at : &m.pos, axis);
    }
    call.ReturnFloat(value);
}

// Selects both the message to post and the matrix row that fills its cells.
enum class TaskCommand { kGoTo, kTurnTo, kTeleportTo };

// Turns an attach point of a named entity into a task message for the owner's AI object. The point
// is worked out once, here, so the message carries plain coordinates and doesn't follow the entity
// if it moves later. A name without an asset ends the call with no message at all.
void PostTaskCommand(ObjectHandle owner, const ScriptNativeRecord* record, TaskCommand command) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const auto tag = call.Word(1);
    call.Return();
    GodAsset* asset = NamedAsset(name);
    if (!asset) return;
    AIObject* ai = NativeOwnerAIObject(owner);
    GameEntity* entity = NamedEntity(asset);
    // The asset exists but has no entity at present. The task is reported as completed at once,
    // with a single cell of 0, so the AI object still gets a message about it.
    if (!entity) {
        const ScriptCell done = 0;
        tavimessman::PostMessage("TaskCompleted", ai, nullptr, nullptr, &done, 1, true, false);
        return;
    }
    const RwMatrix m = AttachPointMatrix(entity, tag);
    switch (command) {
        case TaskCommand::kGoTo: {
            // Message cells are raw words, so floats travel as their bits: 1.0 goes as 0x3F800000.
            // The count passed to PostMessage has to match the array, four here and three for the
            // teleport.
            const ScriptCell cells[4] = {FloatToCell(m.pos.x), FloatToCell(m.pos.y), FloatToCell(m.pos.z), 0};
            tavimessman::PostMessage("SetTaskCommand_GoToPoint", ai, nullptr, nullptr, cells, 4, true, false);
            break;
        }
        case TaskCommand::kTurnTo: {
            // The forward row, not the position: the scripts were tuned to it.
            const ScriptCell cells[4] = {FloatToCell(m.at.x), FloatToCell(m.at.y), FloatToCell(m.at.z),
                                         FloatToCell(kTurnToPointTime)};
            tavimessman::PostMessage("SetTaskCommand_TurnToPoint", ai, nullptr, nullptr, cells, 4, true, false);
            break;
        }
        case TaskCommand::kTeleportTo: {
            const ScriptCell cells[3] = {FloatToCell(m.pos.x), FloatToCell(m.pos.y), FloatToCell(m.pos.z)};
            tavimessman::PostMessage("SetTaskCommand_TeleportToPoint", ai, nullptr, nullptr, cells, 3, true, false);
            break;
        }
    }
}

// A null position means no move at all, while a null direction moves the entity and asks for no
// new facing.
void MoveEntityTo(GameEntity* entity, const RwV3d* position, const RwV3d* direction) {
    if (!entity || !position) return;
    // Copies: the place may belong to the entity being moved.
    const RwV3d p = *position;
    // The zero vector just fills the copy when there is no direction; SetFacing is then skipped,
    // so it isn't used.
    const RwV3d d = direction ? *direction : RwV3d{0.0f, 0.0f, 0.0f};
    entity->SetPosition(&p);
    if (direction) entity->SetFacing(&d);
}

}  // namespace

// An entity is tried before a trigger. If the entity is found but has no AI object, the answer is
// 0 and the trigger isn't tried.
void NativeGetEntityFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GodAsset* asset = NamedAsset(call.God(0));
    AIObject* ai = nullptr;
    if (GameEntity* entity = NamedEntity(asset)) {
        ai = entity->GetAIObject();
    } else if (Trigger* trigger = NamedTrigger(asset)) {
        ai = TriggerAIObject(trigger);
    }
    call.ReturnWord(ai ? ai->m_handle : 0);
}

// Answers whether a name leads to something usable now, not just whether its asset exists. An
// entity or trigger name whose object can't be found gives 0 even though the asset is there.
void NativeIsNameValid(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    int valid = 0;
    // The ID with all bits set counts as valid without a lookup. It is the value
    // NativeReturnNegGodID hands out, so the two have to agree.
    if (name.first == 0xFFFFFFFFu && name.second == 0xFFFFFFFFu) {
        valid = 1;
    } else if (GodAsset* asset = NamedAsset(name)) {
        // Assets of this type are accepted as they are, with no flags or target to test.
        if (asset->GetType() == 45) {
            valid = 1;
        } else if (GodNamedObject* named = AsNamedObject(asset)) {
            // The entity bit is tested first and settles the matter: with flags 0x3 a missing
            // entity gives 0, even if the trigger could be found. Path nodes and level objects
            // need just a target that isn't null. With none of these bits set, the name isn't
            // valid.
            if (named->flags & kNamedEntity)
                valid = NamedEntity(asset) ? 1 : 0;
            else if (named->flags & kNamedTrigger)
                valid = NamedTrigger(asset) ? 1 : 0;
            else if (named->flags & (kNamedPathNode | kNamedLevelObject))
                valid = named->target ? 1 : 0;
        }
    }
    call.ReturnInt(valid);
}

// One native per axis, as each returns a single float. The last argument is the axis: 0 for x, 1
// for y, 2 for z.
void NativeGetPositionXFromName(ObjectHandle, const ScriptNativeRecord* r) { PositionFromName(r, 0); }
void NativeGetPositionYFromName(ObjectHandle, const ScriptNativeRecord* r) { PositionFromName(r, 1); }
void NativeGetPositionZFromName(ObjectHandle, const ScriptNativeRecord* r) { PositionFromName(r, 2); }
void NativeGetOrientationXFromName(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromName(r, 0); }
void NativeGetOrientationYFromName(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromName(r, 1); }
void NativeGetOrientationZFromName(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromName(r, 2); }
void NativeGetOrientationXFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromAIObject(r, 0); }
void NativeGetOrientationYFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromAIObject(r, 1); }
void NativeGetOrientationZFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OrientationFromAIObject(r, 2); }

// False selects the position row of the attach point matrix.
void NativeGetAttachPointXFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 0, false);
}
void NativeGetAttachPointYFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 1, false);
}
void NativeGetAttachPointZFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 2, false);
}
// True selects the forward row instead, so these three give a direction and not a place.
void NativeGetAttachPointOrientationXFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 0, true);
}
void NativeGetAttachPointOrientationYFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 1, true);
}
void NativeGetAttachPointOrientationZFromNamedEntity(ObjectHandle, const ScriptNativeRecord* r) {
    AttachPointFromNamedEntity(r, 2, true);
}

// Sends the owner to a point by whichever means it has. The radius reaches the AI controller
// alone; the two gimp kinds get just the point.
void NativeSetupGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d point{call.Float(0), call.Float(1), call.Float(2)};
    const float radius = call.Float(3);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    const ScriptNativeServices& s = GetScriptNativeServices();
    // The first kind that matches decides. An entity with a controller whose service is null does
    // nothing, and doesn't fall through to the gimp branches.
    if (AIData* controller = entity->GetAIController()) {
        if (s.aiSetGoalPoint) s.aiSetGoalPoint(controller, &point, radius);
    } else if (GimpEntity* gimp = entity->AsGimpEntity()) {
        if (s.gimpSetupGotoPoint) s.gimpSetupGotoPoint(gimp, &point);
    } else if (GimpVehicleEntity* vehicle = entity->AsGimpVehicleEntity()) {
        if (s.gimpVehicleSetGotoPoint) s.gimpVehicleSetGotoPoint(vehicle, &point);
    }
}

// Works just for an owner with an AI controller; for others the arguments are taken and nothing
// happens.
void NativeSetupMatchOrientation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d direction{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    AIData* controller = entity ? entity->GetAIController() : nullptr;
    if (controller && GetScriptNativeServices().aiSetMatchOrientation)
        GetScriptNativeServices().aiSetMatchOrientation(controller, &direction);
}

void NativeSetMyPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetPosition(&p);
}

// The arguments are a direction, but LookAt wants a point, so the direction is added to the
// entity's position. At (10,0,5), a direction of (0,0,1) gives the target (10,0,6).
void NativeSetMyOrientation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d d{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    const RwV3d* position = entity ? entity->GetLocalPosition() : nullptr;
    if (!position) return;
    const RwV3d target{position->x + d.x, position->y + d.y, position->z + d.z};
    entity->LookAt(&target);
}

// Turns the owner by angles in degrees relative to how it stands now, unlike
// NativeSetMyOrientation, which sets a facing outright. An owner without a root frame is left
// alone.
void NativeRotateMyOrientation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float yaw = call.Float(0), pitch = call.Float(1), roll = call.Float(2);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    RwFrame* frame = entity ? entity->GetRootFrame() : nullptr;
    if (!frame) return;
    // A working copy, since the frame's matrix is replaced as a whole at the end. It has to start
    // from the present matrix to keep the position, which rotations put in front leave unchanged.
    RwMatrix m = *RwFrameGetMatrix(frame);
    // In front of the matrix, so each axis is the entity's own as it now stands.
    const RwV3d up{0.0f, 1.0f, 0.0f}, right{1.0f, 0.0f, 0.0f}, at{0.0f, 0.0f, 1.0f};
    // The order matters: yaw comes first, pitch then turns about the right axis as the yaw has
    // left it, and roll about the forward axis left by both. Another order gives another pose when
    // more than one angle is set.
    if (yaw != 0.0f) RwMatrixRotate(&m, &up, yaw, rwCOMBINEPRECONCAT);
    if (pitch != 0.0f) RwMatrixRotate(&m, &right, pitch, rwCOMBINEPRECONCAT);
    if (roll != 0.0f) RwMatrixRotate(&m, &at, roll, rwCOMBINEPRECONCAT);
    // Replace, not combine: m already holds the old matrix, and combining would apply that a
    // second time.
    RwFrameTransform(frame, &m, rwCOMBINEREPLACE);
}

// Moves the owner to a named entity, or failing that to a named trigger, and takes over its
// forward direction as well. If neither is found, the owner stays where it is.
void NativeTeleportToNamedObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GodAsset* asset = NamedAsset(call.God(0));
    call.Return();
    GameEntity* self = NativeOwnerEntity(owner);
    if (!self) return;
    if (GameEntity* entity = NamedEntity(asset)) {
        MoveEntityTo(self, entity->GetPosition(), entity->GetForward());
    } else if (const RwMatrix* m = TriggerMatrix(NamedTrigger(asset))) {
        MoveEntityTo(self, &m->pos, &m->at);
    }
}

// Moves one named entity to another name; the script's owner plays no part. The destination is
// tried as a named point, then as an entity, then as a trigger, and the object moved has to be an
// entity.
void NativeTeleportNamedObjectToNamedPoint(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GodAsset* object = NamedAsset(call.God(0));
    GodAsset* point = NamedAsset(call.God(1));
    call.Return();
    if (!object || !point) return;
    GameEntity* moved = NamedEntity(object);
    if (!moved) return;
    if (const RwMatrix* m = NamedPointMatrix(point)) {
        // A named point gives a place but no direction: no turn.
        MoveEntityTo(moved, &m->pos, nullptr);
    } else if (GameEntity* entity = NamedEntity(point)) {
        MoveEntityTo(moved, entity->GetLocalPosition(), entity->GetForward());
    } else if (const RwMatrix* t = TriggerMatrix(NamedTrigger(point))) {
        MoveEntityTo(moved, &t->pos, &t->at);
    }
}

// The three attach point commands differ just in the command they pass on; PostTaskCommand reads
// the arguments and closes the call for them.
void NativeSetTaskCommandGoToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    PostTaskCommand(owner, record, TaskCommand::kGoTo);
}
void NativeSetTaskCommandTurnToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    PostTaskCommand(owner, record, TaskCommand::kTurnTo);
}
void NativeSetTaskCommandTeleportToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    PostTaskCommand(owner, record, TaskCommand::kTeleportTo);
}

// Compares the two IDs word by word without looking up either, so names that lead to nothing can
// be compared too. Two IDs with all bits set are equal, which lets a script test for the value
// from NativeReturnNegGodID.
void NativeCompareGodalls(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID a = call.God(0), b = call.God(1);
    call.ReturnInt(a.first == b.first && a.second == b.second ? 1 : 0);
}

// Hands the script an ID with all bits set in both words, the one NativeIsNameValid accepts
// without a lookup.
void NativeReturnNegGodID(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // Valid only after Return, when the result cells lie just below the stack pointer: with two
    // results they are sp[-2] and sp[-1].
    ScriptCell* results = ScriptVM::sp - record->resultCount;
    // Bounded by both the record's result count and the two words of an ID, so a record that
    // declares fewer results doesn't get cells written beyond them.
    for (int i = 0; i < record->resultCount && i < 2; ++i) results[i] = 0xFFFFFFFFu;
}
