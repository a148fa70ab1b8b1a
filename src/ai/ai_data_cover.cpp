// The cover-point chain of the AI controller: selected, chosen, current
// and last, the switches of the periodic searches, and which points an AI
// may use at all.

#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "ai/ai_actor_services.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_messages.h"
#include "core/math_routines.h"
#include "script/script_cell.h"
#include "script/tavimessman.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

// Cover nodes move through a chain of pointers: a search result sits in m_selectedCover, choosing
// copies it to m_chosenCover, occupying makes it m_currentCover and marks the node in the path
// graph, and leaving keeps it in m_lastCover. Vehicle points run through a parallel chain of
// references with a candidate and a previous slot. The mark on a node and the pointer to it must
// change together, so the old node is given back before m_currentCover is replaced.
constexpr float kTimerOff = 1e37f;
// Weapon group 3 fires from cover only where it can be raised over or
// round the cover.
constexpr int kCoverRestrictedGroup = 3;

bool IsCoverMode(int mode) {
    return mode == AIMODE_IN_COVER || mode == AIMODE_IN_DEFEND_COVER || mode == AIMODE_IN_COVER_FOLLOWING;
}
bool IsCoverApproachMode(int mode) {
    return mode == AIMODE_GO_TO_COVER || mode == AIMODE_GO_TO_DEFEND_COVER || mode == AIMODE_GO_TO_COVER_FOLLOWING;
}

}  // namespace

// LeaveCoverPoint loads the result into m_coverResetTimer, going by the type of the point being
// left. Types without a case get 480, so type 17 waits a quarter of that and type 14 not at all.
float AIData::CoverReuseDelay(int type) {
    switch (type) {
        case 17: return 120.0f;  // a mounted-weapon position
        case 14: return 0.0f;
        case 19: return 21600.0f;
        default: return 480.0f;
    }
}

int AIData::SetCoverPointSearch(int on) {
    m_coverSearchEnabled = on;
    // Only the selection is dropped; a chosen or current point outlives the switch. The call below
    // does the same for vehicle points.
    if (!on) m_selectedCover = nullptr;
    SetVehicleCoverPointSearch(on);
    return 1;
}

void AIData::SetVehicleCoverPointSearch(int on) {
    m_vehicleCoverSearchEnabled = on;
    if (!on) m_selectedVehicleCover.Clear();
}

int AIData::SetCoverPointSearchType(int type, int post) {
    // Setting the type it already has changes nothing. On a real change the zeroed position counts
    // as "no search yet", which makes the next enabled search query the path graph again.
    if (type != m_coverSearchType) {
        m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
        m_selectedVehicleCover.Clear();
        m_candidateVehicleCover.Clear();
        if (post && m_owner) {
            if (AIObject* object = m_owner->GetAIObject()) {
                // The new type travels as the argument, since m_coverSearchType still holds the
                // old one at this point.
                const ScriptCell arg = IntToCell(type);
                tavimessman::PostMessage("CoverPointSearchTypeChanged", object, nullptr, nullptr, &arg, 1, true, true);
            }
        }
    }
    m_coverSearchType = type;
    return 1;
}

void AIData::SetSelectedCoverPoint(PathGraphNode* node) { m_selectedCover = node; }

void AIData::ChooseCoverPoint(PathGraphNode* node) { m_chosenCover = node; }

// A soldier whose chosen or current point is a mounted gun's position
// remembers the gun there, which taking the point then mans.
void AIData::RememberMountedWeaponAt(const PathGraphNode* node) {
    if (!node || node->GetType() != ePathNodeMountedWeapon) return;
    if (GameEntity* weapon = AIActors::MountedWeaponAtNode(node)) AIActors::RememberMountedWeapon(m_owner, weapon);
}

void AIData::ChooseSelectedCoverPoint() {
    m_coverResetTimer = kTimerOff;
    // The selection is copied, not moved, so it can be cleared afterwards without losing the
    // choice. With nothing selected, the earlier choice is cleared too.
    m_chosenCover = m_selectedCover;
    RememberMountedWeaponAt(m_chosenCover);
}

// Without a chosen point the current one is given back and none is held.
void AIData::OccupyChosenCoverPoint() {
    // The old node is released before the new one is marked. If both are the same node, the
    // reverse order would leave the held node marked as free.
    if (m_currentCover) PathGraph::SetNodeOccupant(this, m_currentCover, 0);
    m_currentCover = m_chosenCover;
    m_useLastKnown = 1;
    m_coverResetTimer = kTimerOff;
    if (m_currentCover) PathGraph::SetNodeOccupant(this, m_currentCover, 1);
    RememberMountedWeaponAt(m_currentCover);
    m_selectedCover = nullptr;
}

// Likewise without a point being approached.
void AIData::ArriveAtCoverPoint() {
    // Release comes before marking here too, but the new point comes from m_approachCover, and the
    // selection stays as it is.
    if (m_currentCover) PathGraph::SetNodeOccupant(this, m_currentCover, 0);
    m_currentCover = m_approachCover;
    m_coverResetTimer = kTimerOff;
    if (m_currentCover) PathGraph::SetNodeOccupant(this, m_currentCover, 1);
    RememberMountedWeaponAt(m_currentCover);
    m_approachCover = nullptr;
}

void AIData::LeaveCoverPoint() {
    if (m_currentCover) {
        PathGraph::SetNodeOccupant(this, m_currentCover, 0);
        m_lastCover = m_currentCover;
        // The delay depends on the type of the held point, so it is read before the pointer is
        // cleared. With no point held, m_lastCover and the timer keep their values.
        m_coverResetTimer = CoverReuseDelay(m_currentCover->GetType());
    }
    m_orientToCover = 0;
    m_currentCover = nullptr;
}

int AIData::ReleaseChosenCoverPoint() {
    // Only the mark on the node is given back; m_chosenCover itself stays set.
    return m_chosenCover ? PathGraph::SetNodeOccupant(this, m_chosenCover, 0) : 0;
}

// The mode alone is not enough: without a held point both queries give 0.
int AIData::IsInCover() const { return m_currentCover && IsCoverMode(m_aiMode) ? 1 : 0; }
int AIData::IsMovingToCover() const { return m_currentCover && IsCoverApproachMode(m_aiMode) ? 1 : 0; }

PathGraphNode* AIData::GetUsableSelectedCoverPoint(GameEntity* target) {
    PathGraphNode* node = m_selectedCover;
    if (!node) return nullptr;
    // The selection may date from an earlier search, so the defend area and the target are tested
    // again before it is handed out.
    if ((m_aiFlags & 0x2000u) && !IsWithinDefendArea(node->position, 0.0f)) return nullptr;
    return IsCoverPointGoodAgainst(node, target, 0, nullptr) ? node : nullptr;
}

int AIData::IsCoverPointUsable(const PathGraphNode* node) {
    if (!node) return 0;
    const int type = node->GetType();
    // Door sides while the door is closed, and type 14, never.
    if (type == 7 || type == 8 || type == 14) return 0;
    // The limits below bind only soldiers with weapon group 3. For them a corner node is refused
    // even when its type is 12, 13 or 19, because that flag is tested first.
    if (!m_owner || !m_owner->AsSoldierEntity() || m_owner->GetWeaponGroup() != kCoverRestrictedGroup) return 1;
    if (node->Has(NODE_CORNER)) return 0;
    if (type == 12 || type == 13 || type == 19) return 1;
    // NODE_PEEK_1 decides before NODE_PEEK_2, so a type 3 node with both flags passes, while one
    // with only the second is refused.
    if (node->Has(NODE_PEEK_1)) return type == 5 || type == 3 || type == 4 || type == 9 ? 1 : 0;
    if (node->Has(NODE_PEEK_2)) return type == 5 || type == 9 ? 1 : 0;
    return 0;
}

// --- Vehicle cover points ---

bool AIData::OccupyVehicleCoverPoint(const VehicleCoverRef* ref) { return AICover::OccupyVehicleCoverPoint(this, ref); }

bool AIData::ReleaseVehicleCoverPoint(const VehicleCoverRef* ref) {
    return AICover::ReleaseVehicleCoverPoint(this, ref);
}

// The held point moves on even when its record refuses the owner.
void AIData::SetVehicleCoverPoint() {
    // The release needs the old reference, so it precedes the shift. The previous slot then keeps
    // RunVehicleCoverSearch from proposing that point again.
    ReleaseVehicleCoverPoint(&m_currentVehicleCover);
    m_previousVehicleCover = m_currentVehicleCover;
    m_currentVehicleCover = m_chosenVehicleCover;
    OccupyVehicleCoverPoint(&m_currentVehicleCover);
    m_chosenVehicleCover.Clear();
}

void AIData::ClearVehicleCoverPoint() {
    ReleaseVehicleCoverPoint(&m_currentVehicleCover);
    // The previous slot takes whatever was held, so a second call in a row replaces it with the
    // cleared reference.
    m_previousVehicleCover = m_currentVehicleCover;
    m_currentVehicleCover.Clear();
}

void AIData::ChooseSelectedVehicleCoverPoint() { m_chosenVehicleCover = m_selectedVehicleCover; }

void AIData::TakeVehicleCoverCandidate(int clear) {
    // Zero promotes the candidate that RunVehicleCoverSearch stored before its path search; any
    // other value drops the selection.
    if (clear)
        m_selectedVehicleCover.Clear();
    else
        m_selectedVehicleCover = m_candidateVehicleCover;
}

GameEntity* AIData::GetVehicleOfVehicleCoverPoint() const { return EntityFromHandleValue(m_currentVehicleCover.vehicle); }

void AIData::ReportVehicleCoverPointFound() {
    if (!AICover::UsableSelectedVehicleCover(this, GetTarget())) return;
    GameEntity* vehicle = EntityFromHandleValue(m_selectedVehicleCover.vehicle);
    AIVehicleCoverRecord record;
    if (!vehicle || !AIActors::CoverPoint(vehicle, &m_selectedVehicleCover, &record)) return;
    // Taken meanwhile, or no longer offered.
    if ((record.flags & 7u) != 3u) return;
    // Choosing must come first, because switching the search off clears m_selectedVehicleCover.
    ChooseSelectedVehicleCoverPoint();
    SetCoverPointSearch(0);
    PostAIMessage(m_owner, "VehicleCoverPointFound");
}

void CoverPointFrame(const PathGraphNode* node, RwV3d* direction, RwV3d* position) {
    static const RwV3d kUp{0.0f, 1.0f, 0.0f};
    RwMatrix m{};
    RwMatrixSetIdentity(&m);
    if (const float* q = node->Orientation()) {
        // Any length of quaternion gives its rotation; a zero one none.
        const float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (len2 > 0.0f) {
            const float s = 1.0f / std::sqrt(len2);
            const Quat quat{q[0] * s, q[1] * s, q[2] * s, q[3] * s};
            MatrixFromQuat(&m, &quat);
        }
    }
    RwV3d offset{}, angles{};
    node->GetPeekOffset(&offset, &angles);
    // Both turns are applied ahead of the node's own rotation, so they act in its local frame.
    // With no orientation and a zero angle, the direction (0, 0, 1) becomes (0, 0, -1).
    RwMatrixRotate(&m, &kUp, 180.0f, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&m, &kUp, angles.y, rwCOMBINEPRECONCAT);
    *direction = m.at;
    *position = node->position;
}
