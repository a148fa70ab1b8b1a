/*
 * Shows the bomb sites' state on this console through objective marks and script messages. Sites
 * are declared first, each tying a trigger to a slot; a plant then adds the bomb's handle and fuse
 * and is passed on to the session's bomb table. onStateChange() compares the old and new state to
 * have the bomb created or removed, and onExplode() reaches the bomb through the stored handle.
 */
#include "multiplayer/rules/net_bomb_objectives.h"

#include "levelobjects/trigger/trigger.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_objective_marks.h"
#include "script/messaging/message_trigger_services.h"
#include "script/natives/services/native_owner.h"
#include "world/entity/entity_services.h"

#include <cstring>

namespace {

// Copies the bits and does not convert the value, so 1.0f travels as 0x3F800000 and not as 1.
std::uint32_t FloatCell(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// The site's objective as its state changes: the state's marks and nag
// timer, then the marks once more by whether the site is armed.
void MarkSite(const Trigger* site, int state) {
    using namespace netobjective;
    ClearMarks(site);
    // Switched off first, so that only states 2, 3 and 4 have the timer running afterwards.
    Nag(site, false);
    switch (state) {
        case 2:
            Mark(site, kActive);
            Nag(site, true);
            break;
        case 3:
        case 4:
            Mark(site, kHighlighted);
            Mark(site, kActive);
            Nag(site, true);
            break;
        case 5:
            Mark(site, kDone);
            break;
        default:
            break;
    }
    // The marks set by the switch go again, kHighlighted among them. What remains is kActive for
    // an armed state, or kDone for state 5.
    ClearMarks(site);
    if (cNetBombStateTable::IsArmed(state))
        Mark(site, kActive);
    else if (state == 5)
        Mark(site, kDone);
}

void Post(AIObject* target, const char* name, const std::uint32_t* args, int count) {
    const EntityServices& s = GetEntityServices();
    if (target && s.postMessage) s.postMessage(name, target, args, count);
}

}  // namespace

void cNetBombObjectives::declareBombSite(int slot, Trigger* trigger, int gameType) {
    if (slot < 0 || slot >= kSites || gameType != eGameSearchAndDestroy) return;
    m_sites[slot].site.Set(trigger);
    netobjective::Add(trigger);
}

void cNetBombObjectives::declareBombPlanted(ObjectHandle bomb, int slot, float fuse) {
    if (slot < 0 || slot >= kSites) return;
    m_sites[slot].bomb = bomb;
    m_sites[slot].fuse = fuse;
    GetNetGameSession().bombTable().declareBombPlanted(slot);
}

Trigger* cNetBombObjectives::site(int slot) const { return slot >= 0 && slot < kSites ? m_sites[slot].site.Get() : nullptr; }

int cNetBombObjectives::findSiteOfTrigger(const Trigger* trigger) const {
    // The null check matters: a site with no trigger also yields null and would otherwise match.
    for (int i = 0; trigger && i < kSites; ++i)
        if (m_sites[i].site.Get() == trigger) return i;
    return -1;
}

void cNetBombObjectives::onStateChange(int slot, int previous, int state, const RwV3d* position) {
    if (slot < 0 || slot >= kSites) return;
    Site& s = m_sites[slot];
    Trigger* trigger = s.site.Get();
    const bool armed = cNetBombStateTable::IsArmed(state);
    const bool wasArmed = cNetBombStateTable::IsArmed(previous);
    // Only the step from unarmed to armed creates a bomb. A move between two armed states posts
    // nothing and just renews the marks.
    if (armed && !wasArmed && trigger && position) {
        s.position = *position;
        const std::uint32_t args[3] = {FloatCell(position->x), FloatCell(position->y), FloatCell(position->z)};
        Post(TriggerAIObject(trigger), "CreateBombAtPos", args, 3);
    }
    if (!armed && wasArmed) {
        const std::uint32_t empty = 0;
        if (trigger) Post(TriggerAIObject(trigger), "DestroyChildrenAndAllowRecreate", &empty, 1);
        // Cleared even when the trigger is gone, so that a later onExplode() does not act on an
        // old bomb.
        s.bomb = 0;
    }
    if (trigger) MarkSite(trigger, state);
}

void cNetBombObjectives::onExplode(int slot) {
    // Needs the handle that onStateChange() clears on leaving the armed states, so an explosion
    // reported after that change posts nothing.
    if (slot < 0 || slot >= kSites || !m_sites[slot].bomb) return;
    Post(NativeOwnerAIObject(m_sites[slot].bomb), "ExplodeBomb", nullptr, 0);
}

void cNetBombObjectives::reset() {
    for (Site& s : m_sites) {
        s.site.Clear();
        s.bomb = 0;
        s.fuse = 0;
    }
}

cNetBombObjectives& GetNetBombObjectives() {
    // File scope: the one presentation of the sites on this console.
    static cNetBombObjectives objectives;
    return objectives;
}
