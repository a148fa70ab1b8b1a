/*
 * Lets scripts steer and query an AI's paths, cover points, defend areas and alarm points. Each
 * native reads its arguments through a NativeCall, finds the owner's entity or controller, and
 * then works on the controller's state or on nodes of the shared path graph. Natives without an
 * answer return to the script before they act; the others return their result last. When the
 * owner, its controller or a needed position is missing, nothing is changed and a query gives a
 * neutral value such as 0 or -1. Several natives only prepare state for a later one, as when a
 * cover point is chosen first and occupied afterwards.
 */
#include "ai/ai_cover_natives.h"

#include "ai/ai_astar_checks.h"
#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "core/math_routines.h"
#include "god/god_named_object.h"
#include "script/named_asset.h"
#include "script/natives/native_owner.h"
#include "script/natives/script_natives.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

// One of these bits is enough: both path-blocked natives test the mask for a nonzero result, not
// for the full set.
constexpr std::uint32_t kPathBlockingFlags = 0x02800004;
constexpr float kDoorSearchRadius = 500.0f;
constexpr int kDoorFilter = 5;
constexpr float kAlarmNodeRadius = 2000.0f;
constexpr int kAlarmNodeFilter = 15;
// Kept squared because it is compared with a DistanceSquared result: 300 * 300 = 90000.
constexpr float kAlarmObjectRange2 = 90000.0f;  // 300 units
constexpr std::uint32_t kAlarmObjectKind = 0x100;  // bit 40 of the flags
constexpr float kTargetHeightMargin = 150.0f;
constexpr float kPlayerHeightOffset = 120.0f;

// A null entity gives a null controller, so callers can pass on a failed lookup and test only the
// result.
AIData* Controller(GameEntity* e) { return e ? e->GetAIController() : nullptr; }
AIData* Controller(ObjectHandle owner) { return Controller(NativeOwnerEntity(owner)); }

void ReturnBool(NativeCall& call, bool value) { call.ReturnInt(value ? 1 : 0); }

// A name's path node, looked up on every call: the named object must say
// that it stands for a node, and the node must be one of the graph's.
PathGraphNode* NodeOfName(GodID name) {
    GodNamedObject* named = AsNamedObject(NamedAsset(name));
    if (!named || !(named->flags & GodNamedObject::kPathNode)) return nullptr;
    // The cast relies on the kPathNode flag tested above; without that test the target could be an
    // object of another kind.
    auto* node = reinterpret_cast<PathGraphNode*>(named->target);
    // Index 0 counts as no node here, so only indices from 1 up are accepted.
    return PathGraph::GetNodeIndex(node) > 0 ? node : nullptr;
}

// The two floats stand first, so the brace list that fills this struct does not follow the order
// of the script arguments.
struct PathArgs {
    float radius, threshold;
    int cost, heuristic, completion, filter, startFilter, endFilter;
};

// radius, cost, heuristic, completion, filter, start filter, end filter,
// threshold from argument first on.
PathArgs ReadPathArgs(const NativeCall& call, int first) {
    // The second value is the threshold, the last of the eight arguments. With first = 1, radius
    // is argument 1, cost to end filter are 2 to 7, and threshold is 8.
    return PathArgs{call.Float(first),         call.Float(first + 7),     call.Int(first + 1),
                    call.Int(first + 2),       call.Int(first + 3),       call.Int(first + 4),
                    call.Int(first + 5),       call.Int(first + 6)};
}

// The search switches: one int argument passed to the owner's
// controller, or one of its int settings read back.
void PassInt(ObjectHandle owner, const ScriptNativeRecord* record, void (*apply)(AIData* ai, int value)) {
    NativeCall call(record);
    const int value = call.Int(0);
    // The argument must be read before this; from here on the script has its return and only the
    // controller is touched.
    call.Return();
    if (AIData* ai = Controller(owner)) apply(ai, value);
}

// The member pointer picks the field, so one function serves all the int settings. Without a
// controller the answer is 0, which a script can't tell from a setting that is 0.
void ReturnSetting(ObjectHandle owner, const ScriptNativeRecord* record, std::int32_t AIData::*setting) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    call.ReturnInt(ai ? ai->*setting : 0);
}

bool IsAlarmObject(GameEntity* e) {
    // The kind bit is tested before the conversion, so entities of other kinds drop out early and
    // m_type is read only through a valid pointer.
    AnimatedBGEntity* bg = (e->KindWord() & kAlarmObjectKind) ? e->AsAnimatedBGEntity() : nullptr;
    return bg && bg->m_type == 1;
}

}  // namespace

// --- Paths and A* checks ---

void AINativeFindAStarPathToAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* target = NativeEntityOfAIObject(call.Word(0));
    // Argument 0 is the target object, so the path arguments start at 1.
    const PathArgs a = ReadPathArgs(call, 1);
    AIData* ai = Controller(owner);
    // -1 means that no search was asked for, because the controller or the target is missing;
    // otherwise the controller's own result goes back unchanged.
    call.ReturnInt(ai && target ? ai->FindAStarPathToAIObj(target, a.cost, a.heuristic, a.completion, a.filter,
                                                           a.startFilter, a.endFilter, a.radius, a.threshold, 0, 0,
                                                           1, 0)
                                : -1);
}

void AINativeFindAStarPathToPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The script names no goal here, so the path arguments start at 0; the call is given the
    // controller's own m_goalPath along with them.
    const PathArgs a = ReadPathArgs(call, 0);
    AIData* ai = Controller(owner);
    call.ReturnInt(ai ? ai->FindAStarPathToPathNode(a.cost, a.heuristic, a.completion, a.filter, a.startFilter,
                                                    a.endFilter, &ai->m_goalPath, a.radius, a.threshold, 0, 0, 1, 0)
                      : -1);
}

void AINativeFindAStarPathToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const PathArgs a = ReadPathArgs(call, 0);
    AIData* ai = Controller(owner);
    // Like the path node form, this passes m_goalPath from the controller, so the null test must
    // come before its address is formed.
    call.ReturnInt(ai ? ai->FindAStarPathToPoint(a.cost, a.heuristic, a.completion, a.filter, a.startFilter,
                                                 a.endFilter, &ai->m_goalPath, a.radius, a.threshold, 0, 0, 1, 0)
                      : -1);
}

void AINativeRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    const ObjectHandle other = call.Word(1);
    const float threshold = call.Float(2);
    AIData* ai = Controller(owner);
    if (!ai) {
        call.ReturnInt(0);
        return;
    }
    // An owner holds one script check at a time.
    if (ai->m_aStarCheckSerial) {
        // Must come before the new registration: the field has room for one serial, and the old
        // check's entries and search can be reached only through it.
        AIAStarChecks::UnregisterSerial(ai->m_aStarCheckSerial);
        ai->m_aStarCheckSerial = 0;
    }
    // Handle 0 means that the check concerns no other object, and the controller then gets a null
    // entity.
    GameEntity* otherEntity = other ? NativeEntityOfAIObject(other) : nullptr;
    const int serial = ai->RegisterAStarCheck(type, otherEntity, 0, threshold);
    // A serial of 0 is not stored, but the script still gets it as the answer.
    if (serial) ai->m_aStarCheckSerial = serial;
    call.ReturnInt(serial);
}

void AINativeUnRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int serial = call.Int(0);
    call.Return();
    AIData* ai = Controller(owner);
    if (!ai) return;
    // Serial 0 stands for no check, so neither queue is searched for it.
    if (serial) AIAStarChecks::UnregisterSerial(serial);
    ai->m_aStarCheckSerial = 0;
}

void AINativeIsPathBlocked(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // m_pathBlocked counts only while one of the mask's bits is set; otherwise the answer is 0
    // whatever the field holds.
    ReturnBool(call, ai && (ai->m_aiFlags & kPathBlockingFlags) && ai->m_pathBlocked != 0);
}

void AINativeIsPathBlockedWhileStrafing(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // Same gate as the plain test, but the field's own value is returned rather than a 0 or 1.
    call.ReturnInt(ai && (ai->m_aiFlags & kPathBlockingFlags) ? ai->m_blockedWhileStrafing : 0);
}

void AINativeSetDoorPathNodeState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Only the lowest bit counts: 1 and 3 mean closed, 0 and 2 mean open.
    const bool closed = (call.Int(0) & 1) != 0;
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    if (!at) return;
    // The door is found by place, not by name: the nearest node that passes the door filter within
    // 500 units of the owner. The owner must therefore stand near the door it means.
    NodeQuery q;
    q.position = *at;
    q.radius = kDoorSearchRadius;
    q.filter = PathGraph::GetNodeFilter(kDoorFilter);
    PathGraphNode* door = PathGraph::FindNearestNode(&q, 1);
    if (!door) return;
    // A closed door's node is disabled in the shared graph, so the change is not limited to this
    // owner.
    if (closed)
        door->flags |= NODE_DISABLED;
    else
        door->flags &= ~static_cast<std::uint32_t>(NODE_DISABLED);
    // The nodes linked to the door must follow its state as well. Each path through the callback
    // returns true, including those for links that lead to no door side.
    ForEachPathNodeLink(door->Links(), [closed](const PathNodeLink& link) {
        PathGraphNode* side = PathGraph::GetNode(link.index);
        if (!side || !side->Has(NODE_DOOR_SIDE)) return true;
        const int type = side->GetType();
        // Both the open and the closed type are matched, so repeating a call changes nothing more.
        // The A or B side is kept: closing turns OpenB into ClosedB, never into ClosedA.
        if (type == ePathNodeDoorSideOpenB || type == ePathNodeDoorSideClosedB)
            side->type = closed ? ePathNodeDoorSideClosedB : ePathNodeDoorSideOpenB;
        else if (type == ePathNodeDoorSideOpenA || type == ePathNodeDoorSideClosedA)
            side->type = closed ? ePathNodeDoorSideClosedA : ePathNodeDoorSideOpenA;
        else
            return true;
        // Reached only for the four side types above. The peek flag goes the opposite way to the
        // door: cleared when it closes, set when it opens.
        if (closed)
            side->flags &= ~static_cast<std::uint32_t>(NODE_PEEK_1);
        else
            side->flags |= NODE_PEEK_1;
        return true;
    });
}

// --- The current cover point ---

void AINativeOrientToCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->RequestOrientToCoverPoint();
}

void AINativeOrientToCoverPointImmediate(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->OrientToCurrentCoverPointNow();
}

void AINativeGetCoverPointPeekFlags(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // 0 is also the answer without a current cover point, so it does not prove that the owner is
    // at a point without peek flags.
    call.ReturnInt(ai && ai->m_currentCover ? static_cast<int>(ai->m_currentCover->GetPeekFlags()) : 0);
}

void AINativeGetCoverPointType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    call.ReturnInt(ai && ai->m_currentCover ? ai->m_currentCover->GetType() : 0);
}

void AINativeIsConnectedCorner(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // Only whether a partner exists is reported; its occupancy is the next native's question.
    ReturnBool(call, ai && ai->m_currentCover && PathGraph::FindConnectedCorner(ai->m_currentCover));
}

void AINativeIsConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    if (!ai || !ai->m_currentCover) {
        call.ReturnInt(0);
        return;
    }
    PathGraphNode* partner = PathGraph::FindConnectedCorner(ai->m_currentCover);
    // Three answers: 1 for an occupied partner, 0 for a free one, -1 when the corner has no
    // partner. The 0 above, for an owner without a current cover point, looks the same as a free
    // partner.
    call.ReturnInt(partner ? (partner->Has(NODE_OCCUPIED) ? 1 : 0) : -1);
}

void AINativeSetConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // Looked up before the owner leaves its point, because the search for the partner starts from
    // m_currentCover.
    PathGraphNode* partner = ai && ai->m_currentCover ? PathGraph::FindConnectedCorner(ai->m_currentCover) : nullptr;
    if (!partner) {
        ReturnBool(call, false);
        return;
    }
    // The order matters: the old point is given up, the partner becomes the chosen point, and the
    // occupy call, which takes no node, then works on that choice.
    ai->LeaveCoverPoint();
    ai->ChooseCoverPoint(partner);
    ai->OccupyChosenCoverPoint();
    ReturnBool(call, true);
}

void AINativeSetCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // Takes no node from the script, so a point must have been chosen beforehand, for example by
    // the native below.
    if (AIData* ai = Controller(owner)) ai->OccupyChosenCoverPoint();
}

void AINativeSetCoverPointFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    AIData* ai = Controller(owner);
    PathGraphNode* node = ai ? NodeOfName(name) : nullptr;
    // An unknown name, or one that stands for no graph node, leaves the earlier choice and goal
    // point as they were.
    if (!node) return;
    // Only chooses the point and aims the goal at it; occupying it is a separate call.
    ai->ChooseCoverPoint(node);
    ai->m_goalPoint = node->position;
}

void AINativeSetArrivedAtCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->ArriveAtCoverPoint();
}

void AINativeClearCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->LeaveCoverPoint();
}

// --- Defend areas ---

void AINativeSetDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const float radius = call.Float(1);
    call.Return();
    // The two zeros fill the places of the extra values that the cylinder form reads from
    // arguments 2 and 3.
    if (AIData* ai = Controller(owner)) ai->SetDefendArea(name, radius, 0.0f, 0.0f);
}

void AINativeSetDefendAreaCylinder(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const float radius = call.Float(1), a = call.Float(2), b = call.Float(3);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->SetDefendArea(name, radius, a, b);
}

void AINativeSetDefendAreaCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float radius = call.Float(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    const RwV3d* at = e ? e->GetWorldPosition() : nullptr;
    // Uses the entity already found, so position and controller belong to the same owner; both
    // must exist before the area is set.
    if (AIData* ai = Controller(e); ai && at) ai->SetDefendAreaHere(*at, radius, 0.0f, 0.0f);
}

void AINativeSetDefendAreaCylinderCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float radius = call.Float(0), a = call.Float(1), b = call.Float(2);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    const RwV3d* at = e ? e->GetWorldPosition() : nullptr;
    // The cylinder form differs only in passing the script's two extra values where the plain form
    // passes zeros.
    if (AIData* ai = Controller(e); ai && at) ai->SetDefendAreaHere(*at, radius, a, b);
}

void AINativeClearDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->ClearDefendArea();
}

void AINativeGetDefendAreaRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // 0 stands for a missing controller as well as for a stored radius of 0.
    call.ReturnFloat(ai ? ai->m_defendRadius : 0.0f);
}

void AINativeSetupDefendAreaGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // Only copies the centre into the goal point; no path is requested here, so the script has to
    // ask for one afterwards.
    if (AIData* ai = Controller(owner)) ai->m_goalPoint = ai->m_defendCentre;
}

void AINativeSetupDefendAreaAnchorPosGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // Aims at m_defendPoint rather than m_defendCentre, and so overwrites a goal set by the native
    // above.
    if (AIData* ai = Controller(owner)) ai->m_goalPoint = ai->m_defendPoint;
}

void AINativeIsWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = Controller(e);
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    ReturnBool(call, ai && at && ai->IsWithinDefendArea(*at, 0.0f));
}

void AINativeIsPointWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Braces evaluate their items from left to right, so arguments 0, 1 and 2 become x, y and z.
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    AIData* ai = Controller(owner);
    ReturnBool(call, ai && ai->IsWithinDefendArea(p, 0.0f));
}

void AINativeIsTargetWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool useHeights = call.Int(0) != 0;
    AIData* ai = Controller(owner);
    GameEntity* target = ai ? ai->GetTarget() : nullptr;
    const RwV3d* at = target ? target->GetPosition() : nullptr;
    // A position exists only if both controller and target do, so this one test covers all three
    // and the code below needs no more null checks.
    if (!at) {
        ReturnBool(call, false);
        return;
    }
    // Works on a copy, because the height change below must not move the target itself.
    RwV3d p = *at;
    // A player's position is lowered before the test: a y of 200 is tested as 80. Other targets
    // keep their height.
    if (target->AsPlayerEntity()) p.y -= kPlayerHeightOffset;
    ReturnBool(call, ai->TestDefendArea(p, useHeights, kTargetHeightMargin, kTargetHeightMargin, 0.0f));
}

// --- Named path nodes and alarm points ---

void AINativeDisableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    if (!Controller(owner)) return;
    // A point an AI holds stays its own.
    PathGraphNode* node = NodeOfName(name);
    // The occupant is null and the last argument is 1, so the point is marked without an AI as its
    // holder. The enabling native passes 0 to undo this.
    if (node && !PathGraph::NodeHolder(node)) PathGraph::SetNodeOccupant(nullptr, node, 1);
}

void AINativeEnableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    if (!Controller(owner)) return;
    PathGraphNode* node = NodeOfName(name);
    // The holder test matters here too: enabling a point that an AI holds would otherwise clear
    // its occupant state.
    if (node && !PathGraph::NodeHolder(node)) PathGraph::SetNodeOccupant(nullptr, node, 0);
}

void AINativeEnableNamedPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const bool enable = call.Int(1) != 0;
    call.Return();
    if (!Controller(owner)) return;
    PathGraphNode* node = NodeOfName(name);
    if (!node) return;
    // Unlike the cover point pair above, this changes the node's disabled flag, not its occupancy,
    // and does so even when an AI holds the node.
    if (enable)
        node->flags &= ~static_cast<std::uint32_t>(NODE_DISABLED);
    else
        node->flags |= NODE_DISABLED;
}

void AINativeGetClosestAlarmPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // The script learns only whether the controller found an alarm point, not which one.
    ReturnBool(call, ai && ai->GetAlarmPointFromManeuver());
}

void AINativeSetAlarmPathNodeOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // As with doors, only the lowest bit counts, so 2 means free.
    const bool occupied = (call.Int(0) & 1) != 0;
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    if (!Controller(e) || !at) return;
    // The node is the nearest one to pass the alarm filter within 2000 units, measured from where
    // the owner stands now. A later call to free it can reach another node if the owner has moved.
    NodeQuery q;
    q.position = *at;
    q.radius = kAlarmNodeRadius;
    q.filter = PathGraph::GetNodeFilter(kAlarmNodeFilter);
    PathGraphNode* node = PathGraph::FindNearestNode(&q, 1);
    if (!node) return;
    // Sets or clears only the flag bit; the owner is not recorded as the node's occupant.
    if (occupied)
        node->flags |= NODE_OCCUPIED;
    else
        node->flags &= ~static_cast<std::uint32_t>(NODE_OCCUPIED);
}

// The AI object of the nearest alarm object within 300 units; 0 when none.
void AINativeGetClosestAlarmObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    const RwV3d* at = me ? me->GetPosition() : nullptr;
    if (!Controller(me) || !at) {
        call.ReturnWord(0u);
        return;
    }
    // Starts above any squared distance expected in the world, so the first alarm object met
    // becomes the best so far.
    float best = 1e37f;
    GameEntity* found = nullptr;
    for (int list = 0; list < kEntityListCount; ++list) {
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            const RwV3d* p = e->GetPosition();
            // Entities without a position are skipped before the distance is taken, since
            // DistanceSquared gets the pointer itself.
            if (!p || !IsAlarmObject(e)) continue;
            const float d2 = DistanceSquared(p, at);
            // The strict comparison keeps the first of two equally distant objects, in list order.
            if (d2 < best) {
                best = d2;
                found = e;
            }
        }
    }
    // Testing the range once at the end is enough: if the nearest object is too far, so are the
    // others. A distance of exactly 300 gives 90000, which is not below the limit, so the answer
    // is 0.
    call.ReturnWord(found && best < kAlarmObjectRange2 ? found->GetAIObjectHandle() : 0u);
}

// --- Cover searches ---

void AINativeSetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // PassInt takes.
    PassInt(owner, record, [](AIData* ai, int on) { ai->SetCoverPointSearch(on); });
}

void AINativeGetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnSetting(owner, record, &AIData::m_coverSearchEnabled);
}

// --- Vehicle cover points ---

void AINativeSetVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    // There is nothing to read, so a temporary call object returns at once and the work follows.
    NativeCall(record).Return();
    if (AIData* ai = Controller(owner)) ai->SetVehicleCoverPoint();
}

void AINativeClearVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (AIData* ai = Controller(owner)) ai->ClearVehicleCoverPoint();
}

void AINativeGetVehicleAIObjFromVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    GameEntity* vehicle = ai ? ai->GetVehicleOfVehicleCoverPoint() : nullptr;
    // 0 means no controller or no vehicle behind the cover point; scripts must test for it before
    // using the handle.
    call.ReturnWord(vehicle ? vehicle->GetAIObjectHandle() : 0u);
}

void AINativeOccupyVehicleCoverpointSelected(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // Works on the selection stored in the controller, so the vehicle cover point must have been
    // selected before this is called.
    ReturnBool(call, ai && ai->OccupyVehicleCoverPoint(&ai->m_selectedVehicleCover));
}

void AINativeSetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    PassInt(owner, record, [](AIData* ai, int on) { ai->SetVehicleCoverPointSearch(on); });
}

void AINativeGetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnSetting(owner, record, &AIData::m_vehicleCoverSearchEnabled);
}

void AINativeSetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Scripts choose only the type; the setter's second argument is fixed at 0.
    PassInt(owner, record, [](AIData* ai, int type) { ai->SetCoverPointSearchType(type, 0); });
}

void AINativeGetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnSetting(owner, record, &AIData::m_coverSearchType);
}

void AINativeSetCoverPointSearchRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float radius = call.Float(0);
    call.Return();
    // Stored directly in the field, while the search switches and the type go through setters.
    if (AIData* ai = Controller(owner)) ai->m_coverSearchRadius = radius;
}

void AINativeIsDefendAreaSelectedBetter(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // Asks about the selected cover point, so the answer depends on an earlier selection; 0 also
    // covers a missing controller.
    ReturnBool(call, ai && ai->IsSelectedCoverPointBetter());
}

void AINativeOccupyDefendAreaCoverPointSelected(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // The result tells whether the selected point was taken, so a script should test it before
    // acting as if in cover.
    ReturnBool(call, ai && ai->OccupySelectedDefendAreaCoverPoint());
}

void AINativeGetDistanceFromCurrentCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = Controller(e);
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    // The root turns the squared distance into world units: 2500 gives 50. A result of 0 means
    // either standing on the point or having no current cover point.
    call.ReturnFloat(ai && at && ai->m_currentCover ? std::sqrt(DistanceSquared(at, &ai->m_currentCover->position))
                                                    : 0.0f);
}
