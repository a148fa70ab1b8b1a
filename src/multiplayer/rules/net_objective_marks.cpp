/*
 * Passes each call on to the objective manager under the trigger's own id, and does nothing when
 * the owner, or a target it needs, is null.
 */
#include "multiplayer/rules/net_objective_marks.h"

#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/trigger/trigger.h"

namespace netobjective {

void Add(const Trigger* owner) {
    if (!owner || owner->NameId().IsNone()) return;
    const GodID id = owner->NameId();
    // An id that already has a slot is not added again; the target is set either way, so a trigger
    // declared anew under the same id becomes the target.
    if (ObjectiveManager::SlotOf(id) < 0) ObjectiveManager::AddObjective(id, 1, 0);
    ObjectiveManager::SetObjectiveTargetTrigger(id, const_cast<Trigger*>(owner));
}

void ClearMarks(const Trigger* owner) {
    if (owner) ObjectiveManager::ClearObjectiveFlags(owner->NameId(), ~1u);
}

void Mark(const Trigger* owner, std::uint32_t bits) {
    if (owner) ObjectiveManager::SetObjectiveFlags(owner->NameId(), bits);
}

void Nag(const Trigger* owner, bool on) {
    if (owner) ObjectiveManager::SetNagTimerActive(owner->NameId(), on);
}

void TargetTrigger(const Trigger* owner, Trigger* target) {
    if (owner && target) ObjectiveManager::SetObjectiveTargetTrigger(owner->NameId(), target);
}

void TargetEntity(const Trigger* owner, GameEntity* target) {
    if (owner && target) ObjectiveManager::SetObjectiveTargetEntity(owner->NameId(), target);
}

}  // namespace netobjective
