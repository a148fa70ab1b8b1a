/*
 * Turns entity positions into enter and leave notices for triggers. Registration fills the slot
 * table, ProximityActivateAll puts the triggers that need it into the grid, and
 * ProximityUpdateEntity compares an entity's stored cell list and mask with fresh ones, passing
 * differences to ProximityEnter and ProximityLeave. A mask has meaning only with the cell list it
 * was computed over, so insertions into an active grid are followed by a rebaseline, and released
 * lists are dropped from the entities. ProximityInit must run first, as it creates the pools and
 * empties the table.
 */
#include "world/proximity/proximity.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/proximity/proximity_records.h"
#include "world/proximity/proximity_state.h"
#include "world/proximity/proximity_trigger_services.h"
#include "world/proximity/trigger_grid.h"
#include "world/proximity/trigger_volume.h"
#include "world/collision/world_collision_query.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct ProximityModule {
    int initialised = 0;
    // Highest slot handed out since ProximityInit, -1 for none. It does not go down when a trigger
    // unregisters, so freed slots stay empty until the next ProximityInit.
    int lastSlot = -1;
    // Non-zero once ProximityActivateAll has filled the grid; until then registration only records
    // the trigger in its slot.
    int gridActive = 0;
    Trigger* slots[kProximitySlots] = {};
    TriggerGrid grid;
};

ProximityModule g_proximity;
FixedPool sm_proximityMessagePool;
FixedPool sm_messageListPool;
FixedPool sm_MovedTriggerPool;

const ProximityTriggerServices& Services() { return GetProximityTriggerServices(); }

// Each service may be absent. The wrappers then answer type 0, no flags, no table and word 0;
// without flags ProximityContains finds nothing inside.
int TypeOf(const Trigger* t) { return Services().triggerType ? Services().triggerType(t) : 0; }
std::uint64_t FlagsOf(const Trigger* t) { return Services().flags ? Services().flags(t) : 0; }
const ProximityMessageTable* TableOf(const Trigger* t) {
    return Services().messageTable ? Services().messageTable(t) : nullptr;
}
std::int32_t WordOf(const Trigger* t, int index) { return Services().typeWord ? Services().typeWord(t, index) : 0; }

// Class bits of the kind word compared as a whole.
constexpr std::uint32_t kClassMask = 0x3FFFFF0;
// Compares the whole class field, so a kind word with further class bits beside the player's does
// not count as the player here. The isPlayer argument of ProximityComputeState is looser: its
// callers only test for overlap with eKindPlayer.
bool IsPlayerClass(const GameEntity* e) { return (e->KindWord() & kClassMask) == eKindPlayer; }

// Every entity of the 16 lists.
template <typename F>
void ForEachEntity(F f) {
    // m_next is read after the callback returns, so the callback must leave the entity alive and
    // in its list.
    for (int i = 0; i < kEntityListCount; ++i)
        for (GameEntity* e = GetEntityList(i).head; e; e = e->m_next) f(e);
}

// A cell list going back to the pools: whoever still holds it starts over.
void ForgetReleasedList(const TriggerCellNode* first) {
    // Without this an entity would keep a pointer to nodes already back in the pool, and its next
    // update would walk them. A cleared state has no old list to compare, so unless a rebaseline
    // comes first, the next update sends no leaves and reports each trigger the entity is inside
    // as an enter.
    ForEachEntity([first](GameEntity* e) {
        if (e->m_proximity.cell == first) e->m_proximity = ProximityState{};
    });
}

void ForgetAllLists() {
    ForEachEntity([](GameEntity* e) { e->m_proximity = ProximityState{}; });
}

// The entities standing in cells the last grid change touched take their
// present state as the baseline.
void RebaselineDirtyCells() {
    // Works silently: a trigger that appears around a standing entity is taken as already entered,
    // and its enter notice comes only after the entity has left and come back.
    ForEachEntity([](GameEntity* e) {
        if (!e->HasState(eEntityTriggerCollision)) return;
        const RwMatrix* m = e->GetRootLTM();
        if (!m || !g_proximity.grid.IsCellDirty(&m->pos)) return;
        ProximityComputeState(m, &e->m_proximity, (e->KindWord() & eKindPlayer) != 0);
    });
}

// An insertion reorders the lists it touches, so the masks over them are
// recomputed.
void InsertAndRebaseline(const Trigger* trigger) {
    // The dirty marks must be cleared first, so that only cells touched by this insertion are
    // rebaselined; an entity in an older dirty cell would otherwise lose a pending notice.
    g_proximity.grid.ClearDirty();
    g_proximity.grid.Insert(trigger);
    RebaselineDirtyCells();
}

// --- Section change ---

bool SameSection(int a, int b) { return static_cast<std::int16_t>(a) == static_cast<std::int16_t>(b); }

// Words 0 to 2 of the trigger name sections to keep, word 3 the section to load and word 4 a slot
// number. In slot mode numbers 1 to 4 pick one slot; number 0, or slot mode off, lets the search
// choose among all four.
void SectionChange(const Trigger* trigger) {
    int ids[4];
    for (int k = 0; k < 4; ++k) ids[k] = static_cast<std::int16_t>(WordOf(trigger, k));
    const int load = ids[3];
    int slotNumber = WordOf(trigger, 4);
    const bool slotMode = Services().sectionFlag && Services().sectionFlag() != 0;
    if (slotNumber < 0 || slotNumber > 4) {
        // In slot mode a slot that does not exist names nothing to change.
        if (slotMode) return;
        slotNumber = 0;
    }
    auto kept = [&ids](int section) {
        return SameSection(section, ids[0]) || SameSection(section, ids[1]) || SameSection(section, ids[2]);
    };

    SectionSlot* candidate = nullptr;
    bool skip = false;
    const bool explicitSlot = slotMode && slotNumber != 0;
    if (explicitSlot) {
        if (IsSectionLoaded(load)) {
            skip = true;
        } else {
            SectionSlot& slot = GetSectionSlot(slotNumber - 1);
            // An empty slot needs no release: candidate stays null and skip stays false, so
            // control falls through to queue the load.
            if (!slot.loaded && !slot.loading) {
            } else if (kept(slot.sectionId) || (slot.loading && SameSection(slot.sectionId, load))) {
                skip = true;
            } else {
                candidate = &slot;
            }
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            SectionSlot& slot = GetSectionSlot(k);
            // Later matches overwrite earlier ones, so the last replaceable slot wins. With slots
            // holding 5, 6, 7 and 8, sections 5 and 7 kept and 9 to load, the slot holding 8 is
            // chosen, not the one holding 6.
            if (!kept(slot.sectionId) && !SameSection(slot.sectionId, load)) candidate = &slot;
            if (SameSection(slot.sectionId, load)) skip = true;
        }
    }
    if (candidate) {
        // A slot whose section still has an active load request is not released here, and its id
        // stays as it is.
        if (candidate->sectionId != -1 && !IsLoadRequestActive(eSection, static_cast<std::uint16_t>(candidate->sectionId))) {
            SectionReleaseByIndex(candidate->slotIndex, false);
            candidate->sectionId = static_cast<std::int16_t>(load);
            if (explicitSlot) candidate->loading = 1;
        }
        LoaderDropSectionRequests(ids);
    }
    // The id passes through 16 unsigned bits so that a negative one is not sign-extended to
    // pointer width: -2 becomes 65534. The queue check and the queue call must use the same form
    // to match.
    const auto target = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(load));
    if (!skip && !IsLoadRequestQueued(eSection, "", target)) QueueLoadRequest(eSection, "", target);
}

// --- Enter and leave ---

void OnTriggered(Trigger* t) {
    if (Services().onTriggered) Services().onTriggered(t);
}
void ClassEnter(Trigger* t, GameEntity* e) {
    if (Services().classEnter) Services().classEnter(t, e);
}
void ClassLeave(Trigger* t, GameEntity* e) {
    if (Services().classLeave) Services().classLeave(t, e);
}

// The onEnter service runs first for every entity and trigger type; the switch then adds the
// reaction of the type, which for many types is reserved for the player.
void ProximityEnter(GameEntity* entity, Trigger* trigger) {
    if (Services().onEnter) Services().onEnter(trigger, entity);
    const bool player = IsPlayerClass(entity);
    switch (TypeOf(trigger)) {
        case eTriggerTypeSection:
            if (player) SectionChange(trigger);
            break;
        case eTriggerTypeConfinedArea:
            if (player && Services().setConfinedArea) Services().setConfinedArea(entity, WordOf(trigger, 0));
            break;
        case eTriggerTypeSoundBank:
        case eTriggerTypeStreamClump:
        case eTriggerTypeEndLevel:
        case eTriggerTypeFog:
        case eTriggerTypePAS:
            if (player) ClassEnter(trigger, entity);
            break;
        case eTriggerTypeStream:
        case eTriggerTypeStreamVolume:
        case eTriggerTypeAnimPack:
            if (player) OnTriggered(trigger);
            break;
        case eTriggerTypePlaySound:
            // A non-zero word 0 opens the sound to entities other than the player.
            if (player || WordOf(trigger, 0) != 0) OnTriggered(trigger);
            break;
        case eTriggerTypeStopSoundStream: OnTriggered(trigger); break;
        case eTriggerTypeAddTask:
        case eTriggerTypeVehicleEnterExit:
        case eTriggerTypeLadder:
        case eTriggerTypePulseZone: ClassEnter(trigger, entity); break;
        default: break;
    }
}

// Fewer types react here than on enter; section, fog and the stream types, for example, get only
// the onLeave notice. Leaving a confined area sets the entity's area to 0.
void ProximityLeave(GameEntity* entity, Trigger* trigger) {
    if (Services().onLeave) Services().onLeave(trigger, entity);
    const bool player = IsPlayerClass(entity);
    switch (TypeOf(trigger)) {
        case eTriggerTypeConfinedArea:
            if (player && Services().setConfinedArea) Services().setConfinedArea(entity, 0);
            break;
        case eTriggerTypeEndLevel:
        case eTriggerTypePAS:
            if (player) ClassLeave(trigger, entity);
            break;
        case eTriggerTypeAddTask:
        case eTriggerTypeVehicleEnterExit:
        case eTriggerTypeLadder:
        case eTriggerTypePulseZone: ClassLeave(trigger, entity); break;
        default: break;
    }
}

// A cell list read out before anything is notified, since a reaction may
// change the grid under the walk.
struct CellWalk {
    int count = 0;
    std::int16_t slot[TriggerGrid::kMaxPerCell];
    bool inside[TriggerGrid::kMaxPerCell];
};

// Pairs each slot in the list with its inside bit. It depends on NextInCell moving bit to the same
// position that ProximityComputeState gave the entry. A null cell yields an empty walk.
void ReadCell(const ProximityState& state, CellWalk* out) {
    const TriggerCellNode* w = state.cell;
    std::uint32_t bit = 1;
    out->count = 0;
    for (int s = w ? TriggerGrid::NextInCell(&w, &bit, -1) : -1; s != -1 && out->count < TriggerGrid::kMaxPerCell;
         s = TriggerGrid::NextInCell(&w, &bit, s)) {
        out->slot[out->count] = static_cast<std::int16_t>(s);
        out->inside[out->count] = (state.mask & bit) != 0;
        ++out->count;
    }
}

}  // namespace

// --- Hooks ---

void ProximityInit() {
    g_proximity.initialised = 1;
    g_proximity.lastSlot = -1;
    g_proximity.gridActive = 0;
    std::fill(std::begin(g_proximity.slots), std::end(g_proximity.slots), nullptr);
    g_proximity.grid.SetListReleasedHook(ForgetReleasedList);
    sm_proximityMessagePool.Create(kProximityMessageTables, sizeof(ProximityMessageTable), "sm_proximityMessagePool", 4,
                                   false);
    sm_messageListPool.Create(kProximityMessageLists, sizeof(ProximityMessageList), "sm_messageListPool", 4, false);
    sm_MovedTriggerPool.Create(kMovedTriggers, sizeof(MovedTriggerRecord), "sm_MovedTriggerPool", 4, false);
    // MovedTriggerFind scans the whole pool, unused entries included, so each entry must carry -1
    // before the first search.
    for (int k = 0; k < sm_MovedTriggerPool.Capacity(); ++k)
        static_cast<MovedTriggerRecord*>(sm_MovedTriggerPool.At(k))->slot = -1;
}

void ProximityRestart() {}

void ProximityShutdown() {
    // Makes a second shutdown harmless, since the pools are destroyed only while the module is
    // initialised.
    if (!g_proximity.initialised) return;
    if (g_proximity.gridActive) {
        // Entities must drop their cell pointers before the grid frees the lists behind them.
        ForgetAllLists();
        g_proximity.grid.Free();
    }
    g_proximity.gridActive = 0;
    sm_messageListPool.Destroy(true);
    sm_proximityMessagePool.Destroy(true);
    sm_MovedTriggerPool.Destroy(true);
    g_proximity.initialised = 0;
}

void ProximityActivateAll() {
    if (g_proximity.gridActive) {
        // A restart that replays the level start: the old grid goes first.
        ForgetAllLists();
        g_proximity.grid.Free();
        g_proximity.gridActive = 0;
    }
    g_proximity.grid.SetListReleasedHook(ForgetReleasedList);
    // The count covers empty slots too, since unregistered triggers leave gaps; the loop below
    // skips them.
    const int count = g_proximity.lastSlot + 1;
    g_proximity.grid.Build(count, g_proximity.slots);
    for (int k = 0; k < count; ++k) {
        Trigger* t = g_proximity.slots[k];
        if (t && ProximityTriggerNeedsGrid(t)) g_proximity.grid.Insert(t);
    }
    // Set last, and with no rebaseline: an entity whose state is still empty gets enter notices on
    // its first update for the triggers it starts inside.
    g_proximity.gridActive = 1;
}

// --- Registration ---

int ProximityTriggerRegister(Trigger* trigger) {
    // With 2000 slots the last valid index is 1999: when lastSlot is 1999 the sum is 2000 and the
    // trigger is refused.
    if (g_proximity.lastSlot + 1 >= kProximitySlots) {
        HostLog("proximity: all %d trigger slots of this game are taken, trigger not registered\n", kProximitySlots);
        return -1;
    }
    const int slot = ++g_proximity.lastSlot;
    g_proximity.slots[slot] = trigger;
    if (g_proximity.gridActive && ProximityTriggerNeedsGrid(trigger)) InsertAndRebaseline(trigger);
    return slot;
}

void ProximityTriggerUnregister(Trigger* trigger) {
    if (!trigger) return;
    const int slot = ProximityTriggerSlot(trigger);
    // ProximityTriggerSlot may answer a stored slot that the table does not confirm, so the entry
    // is compared before another trigger's slot could be cleared.
    if (slot >= 0 && g_proximity.slots[slot] == trigger) {
        // Out of the grid while the slot still names it.
        g_proximity.grid.Remove(trigger);
        g_proximity.slots[slot] = nullptr;
    }
}

int ProximityTriggerNeedsGrid(const Trigger* trigger) {
    if (!trigger) return 0;
    switch (TypeOf(trigger)) {
        case 4: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
        case 23: case 28: case 32: case 34: case 36:
        // The fog trigger reacts by its class alone, as the types above do.
        case eTriggerTypeFog:
            return 1;
        default: break;
    }
    const ProximityMessageTable* table = TableOf(trigger);
    if (!table) return 0;
    // Index 5, the entity-event list, is left out because entity code raises it; a trigger with
    // only that list has no need of position tests.
    for (int k : {0, 1, 2, 3, 4, 6})
        if (table->lists[k]) return 1;
    return 0;
}

void ProximityTriggerAddToGrid(Trigger* trigger) {
    if (!trigger || !g_proximity.gridActive || g_proximity.grid.ContainsTrigger(trigger)) return;
    InsertAndRebaseline(trigger);
}

void ProximityTriggerActivate(Trigger* trigger) {
    if (!trigger || !g_proximity.gridActive) return;
    // Cleared once, ahead of both steps, so that dirty marks from the removal and from the
    // insertion reach the same rebaseline. A trigger that no longer needs the grid is only
    // removed.
    g_proximity.grid.ClearDirty();
    g_proximity.grid.Remove(trigger);
    if (ProximityTriggerNeedsGrid(trigger)) g_proximity.grid.Insert(trigger);
    RebaselineDirtyCells();
}

// --- Tests ---

int ProximityContains(const RwV3d* point, const Trigger* trigger) {
    if (!trigger || !(FlagsOf(trigger) & kTriggerFlagVolumeActive)) return 0;
    const TriggerVolume* v = Services().volume ? Services().volume(trigger) : nullptr;
    if (!v) return 0;
    switch (v->kind) {
        // The sphere takes just the position from the volume's matrix, so rotation has no effect;
        // the cylinder and box are tested in the whole frame.
        case eVolumeSphere: return SphereContains(point, &v->matrix.pos, v->a) ? 1 : 0;
        case eVolumeCylinder: return FrameCylinderContains(point, &v->matrix, v->a, v->b) ? 1 : 0;
        case eVolumeBox: return FrameBoxContains(point, &v->matrix, v->a, v->b, v->c) ? 1 : 0;
        default: return 0;
    }
}

// Builds the mask with two bits per list node, first entry then second. For nodes (3, 7) and (9,
// -1) the bits are 1, 2, 4 and 8, so a position inside 7 and 9 gives mask 6.
void ProximityComputeState(const RwMatrix* matrix, ProximityState* state, int isPlayer) {
    const RwV3d& p = matrix->pos;
    state->cell = g_proximity.grid.CellListAt(&p);
    std::uint32_t mask = 0;
    std::uint32_t bit = 1;
    for (const TriggerCellNode* n = state->cell; n; n = n->next) {
        for (const int slot : {static_cast<int>(n->first), static_cast<int>(n->second)}) {
            Trigger* t = slot >= 0 && slot < kProximitySlots ? g_proximity.slots[slot] : nullptr;
            if (t && !(FlagsOf(t) & kTriggerFlagChecksOff) && ProximityContains(&p, t)) {
                const std::uint64_t flags = FlagsOf(t);
                // Camera flags restrict only the player. For the player a trigger with such a flag
                // counts as inside when at least one requested test passes; without a camera, a
                // frame or the test service it does not count.
                if (!isPlayer || !(flags & (kTriggerFlagCameraFacing | kTriggerFlagCameraPosition))) {
                    mask |= bit;
                } else if (RwCamera* camera = GetLevelCamera()) {
                    RwFrame* frame = RwCameraGetFrame(camera);
                    const RwMatrix* cm = frame ? RwFrameGetMatrix(frame) : nullptr;
                    bool pass = false;
                    if (cm && (flags & kTriggerFlagCameraFacing) && Services().testCameraFacing)
                        pass = Services().testCameraFacing(t, cm) != 0;
                    if (cm && (flags & kTriggerFlagCameraPosition) && Services().testCameraPosition)
                        pass = Services().testCameraPosition(t, cm) != 0 || pass;
                    if (pass) mask |= bit;
                }
            }
            // Shifted for empty entries and skipped triggers too, as the bit stands for the place
            // in the list and not for a hit.
            bit <<= 1;
        }
    }
    state->mask = mask;
}

void ProximityUpdateEntity(GameEntity* entity, ProximityState* state) {
    if (!entity || !state) return;
    const RwMatrix* m = entity->GetRootLTM();
    // Without a matrix the stored state is kept, so no leave is reported and the next successful
    // update compares against it.
    if (!m) return;
    ProximityState next;
    ProximityComputeState(m, &next, (entity->KindWord() & eKindPlayer) != 0);
    CellWalk before, after;
    ReadCell(*state, &before);
    ReadCell(next, &after);
    // Stored first: a reaction that changes the grid then sees the new state.
    *state = next;

    int a = 0, b = 0;
    // Merges the two walks, which must both be in ascending slot order. With 3 and 7 before and 7
    // and 9 after, slot 3 can only leave, 7 is compared by its inside flags, and 9 can only enter.
    // Triggers are looked up again at each notice, so one unregistered by an earlier reaction is
    // passed over.
    while (a < before.count || b < after.count) {
        const int o = a < before.count ? before.slot[a] : -1;
        const int n = b < after.count ? after.slot[b] : -1;
        if (n == -1 || (o != -1 && o < n)) {
            if (before.inside[a])
                if (Trigger* t = ProximityTriggerAt(o)) ProximityLeave(entity, t);
            ++a;
        } else if (o == -1 || n < o) {
            if (after.inside[b])
                if (Trigger* t = ProximityTriggerAt(n)) ProximityEnter(entity, t);
            ++b;
        } else {
            if (before.inside[a] != after.inside[b])
                if (Trigger* t = ProximityTriggerAt(o)) {
                    if (before.inside[a])
                        ProximityLeave(entity, t);
                    else
                        ProximityEnter(entity, t);
                }
            ++a;
            ++b;
        }
    }
}

void ProximityNotifyInside(GameEntity* entity, ProximityState* state) {
    if (!entity || !state || !Services().onProximityEvent) return;
    // Uses the mask of the last update without testing positions again, and copies the walk first
    // because a handler may change the grid.
    CellWalk walk;
    ReadCell(*state, &walk);
    for (int k = 0; k < walk.count; ++k)
        if (walk.inside[k])
            if (Trigger* t = ProximityTriggerAt(walk.slot[k])) Services().onProximityEvent(t, entity);
}

// --- Pools ---

ProximityMessageTable* ProximityMessageAlloc() {
    auto* table = static_cast<ProximityMessageTable*>(sm_proximityMessagePool.Alloc());
    if (!table) {
        HostLog("proximity: all %d message tables are in use\n", kProximityMessageTables);
        return nullptr;
    }
    *table = ProximityMessageTable{};
    return table;
}

// Returns only the table; the lists it points at must be handed back separately through
// ProximityMessageListFree.
void ProximityMessageFreeRecord(ProximityMessageTable* table) {
    if (table) sm_proximityMessagePool.Free(table);
}

// Unlike a table, the entry is not cleared here, so the caller has to fill it, with 0xFFFF after
// the last message when fewer than five are used.
ProximityMessageList* ProximityMessageListAlloc() {
    auto* list = static_cast<ProximityMessageList*>(sm_messageListPool.Alloc());
    if (!list) HostLog("proximity: all %d message lists are in use\n", kProximityMessageLists);
    return list;
}

void ProximityMessageListFree(ProximityMessageList* list) {
    if (list) sm_messageListPool.Free(list);
}

// The record stays invisible to MovedTriggerFind until the caller writes a slot into it. A full
// pool gives null without a log line.
MovedTriggerRecord* MovedTriggerAlloc() {
    auto* record = static_cast<MovedTriggerRecord*>(sm_MovedTriggerPool.Alloc());
    if (record) *record = MovedTriggerRecord{-1, 0.0f, 0.0f, 0.0f};
    return record;
}

void MovedTriggerFree(MovedTriggerRecord* record) {
    if (!record || !sm_MovedTriggerPool.Contains(record)) return;
    // Marked before the entry returns to the pool, so that a later search for the old slot does
    // not find it.
    record->slot = -1;
    sm_MovedTriggerPool.Free(record);
}

MovedTriggerRecord* MovedTriggerFind(int slot) {
    // Free records carry -1, so a search for that value would return one of them.
    if (slot < 0) return nullptr;
    for (int k = 0; k < sm_MovedTriggerPool.Capacity(); ++k) {
        auto* r = static_cast<MovedTriggerRecord*>(sm_MovedTriggerPool.At(k));
        if (r->slot == slot) return r;
    }
    return nullptr;
}

// --- Queries ---

int ProximityTriggerSlot(const Trigger* trigger) {
    if (!trigger) return -1;
    // The stored slot first; during registration the trigger has not stored it yet.
    const int stored = Services().proximitySlot ? Services().proximitySlot(trigger) : -1;
    // The stored slot is believed only if the table agrees; otherwise the used part of the table
    // is searched, which costs up to 2000 comparisons.
    if (stored >= 0 && stored < kProximitySlots && g_proximity.slots[stored] == trigger) return stored;
    for (int k = 0; k <= g_proximity.lastSlot && k < kProximitySlots; ++k)
        if (g_proximity.slots[k] == trigger) return k;
    return stored >= 0 && stored < kProximitySlots ? stored : -1;
}

Trigger* ProximityTriggerAt(int slot) {
    // The range check lets callers pass -1 straight from a failed lookup.
    return slot >= 0 && slot < kProximitySlots ? g_proximity.slots[slot] : nullptr;
}

int ProximityLastSlot() { return g_proximity.lastSlot; }

bool ProximityGridActive() { return g_proximity.gridActive != 0; }

TriggerGrid& ProximityGrid() { return g_proximity.grid; }
