/*
 * Keeps entities alive up to a limit per bank and slot by asking enrolled triggers to create them.
 * Tick refills the slots through Refill and PickAndCreate, while SpecialCreation makes one entity
 * on request under the same live counts, and OnEntityReleased gives the place back. Limits and
 * delays come from the current manager trigger, without which neither route creates anything.
 * Records come from two fixed pools, so LevelStart must run before triggers enrol.
 */
#include "levelobjects/spawning/ccess_pool_manager.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "levelobjects/spawning/ccess_pool_trigger.h"
#include "levelobjects/trigger/trigger.h"
#include "world/entity/crt_random.h"
#include "world/entity/game_entity.h"

#include <new>

// One enrolled trigger. The spawned count only grows while the record exists, so it limits the
// trigger's total and not its living entities.
struct CCESSPoolManager::TriggerTracker {
    Trigger* trigger;
    std::int32_t spawned;
    std::int32_t usedThisTick;
    TriggerTracker* next;
};

// One special creation. Bank and slot are kept as they were at creation, so the release lowers the
// same count even if the trigger's side has changed.
struct CCESSPoolManager::SpecialTracker {
    Trigger* trigger;
    std::int32_t slot;
    std::int32_t bank;
    SpecialTracker* next;
};

// The spawn pool manager is one static system, run by its module hooks.
CCESSPoolManager::TriggerTracker* CCESSPoolManager::s_trackers[kBanks] = {};
int CCESSPoolManager::s_trackerCount[kBanks] = {};
CCESSPoolManager::SpecialTracker* CCESSPoolManager::s_specials = nullptr;
int CCESSPoolManager::s_specialCount = 0;
CCESSPoolTrigger* CCESSPoolManager::s_manager = nullptr;
int CCESSPoolManager::s_enabled = 0;
CCESSPoolManager::SpawnSlot CCESSPoolManager::s_slots[kBanks][kSlots] = {};

namespace {

// The static manager's fixed tracker pools.
FixedPool g_trackerPool;
FixedPool g_specialPool;

constexpr int kMaxCandidates = 100;
// Spawn slots are chosen by bank and slot; anything else names none.
bool ValidSlot(int bank, int slot) { return bank >= 0 && bank < 2 && slot >= 0 && slot < 5; }

}  // namespace

// Drops the list heads without freeing the records, which is why clearing and stopping call
// ReturnAll first.
void CCESSPoolManager::Reset() {
    for (int b = 0; b < kBanks; ++b) {
        s_trackers[b] = nullptr;
        s_trackerCount[b] = 0;
        for (SpawnSlot& slot : s_slots[b]) slot = SpawnSlot{};
    }
    s_specials = nullptr;
    s_specialCount = 0;
    s_manager = nullptr;
    s_enabled = 0;
}

void CCESSPoolManager::ReturnAll() {
    for (int b = 0; b < kBanks; ++b) {
        while (TriggerTracker* t = s_trackers[b]) {
            s_trackers[b] = t->next;
            g_trackerPool.Free(t);
        }
    }
    while (SpecialTracker* s = s_specials) {
        s_specials = s->next;
        g_specialPool.Free(s);
    }
}

void CCESSPoolManager::LevelStart() {
    if (!g_trackerPool.Block())
        g_trackerPool.Create(kTrackerCount, sizeof(TriggerTracker), "m_freeTriggerTracker", 8, false);
    if (!g_specialPool.Block())
        g_specialPool.Create(kSpecialCount, sizeof(SpecialTracker), "m_freeSpecialTriggerTracker", 8, false);
    Reset();
}

void CCESSPoolManager::LevelClear() {
    ReturnAll();
    Reset();
}

void CCESSPoolManager::LevelStop() {
    ReturnAll();
    Reset();
    g_trackerPool.Destroy(false);
    g_specialPool.Destroy(false);
}

// Enrols a trigger; a second call on the same side changes nothing. Sides 1 and 2 map to lists 0
// and 1, and other sides are ignored.
void CCESSPoolManager::Toggle(Trigger* trigger) {
    if (!trigger) return;
    const int side = trigger->GetPoolBank();
    if (side != 1 && side != 2) return;
    const int list = side - 1;
    for (TriggerTracker* t = s_trackers[list]; t; t = t->next)
        if (t->trigger == trigger) return;
    void* memory = g_trackerPool.Alloc();
    if (!memory) {
        HostLog("spawn pools: no tracker left for an enrolled trigger\n");
        return;
    }
    s_trackers[list] = new (memory) TriggerTracker{trigger, 0, 0, s_trackers[list]};
    ++s_trackerCount[list];
}

// Walks the links themselves, so the head needs no special case. Live counts stay, as the entities
// already created are not released.
void CCESSPoolManager::Unlink(int list, TriggerTracker* tracker) {
    for (TriggerTracker** p = &s_trackers[list]; *p; p = &(*p)->next) {
        if (*p != tracker) continue;
        *p = tracker->next;
        ForgetCurrent(tracker->trigger);
        g_trackerPool.Free(tracker);
        --s_trackerCount[list];
        return;
    }
}

void CCESSPoolManager::ForgetCurrent(const Trigger* trigger) {
    for (auto& bank : s_slots)
        for (SpawnSlot& slot : bank)
            if (slot.current == trigger) slot.current = nullptr;
}

void CCESSPoolManager::RemoveTracker(Trigger* trigger) {
    if (!trigger) return;
    if (s_manager == trigger) s_manager = nullptr;
    // Look in both lists: the side may have changed since it enrolled.
    for (int list = 0; list < kBanks; ++list) {
        for (TriggerTracker* t = s_trackers[list]; t; t = t->next) {
            if (t->trigger != trigger) continue;
            Unlink(list, t);
            break;
        }
    }
    ForgetCurrent(trigger);
}

void CCESSPoolManager::ClearPools(int slot) {
    for (int list = 0; list < kBanks; ++list) {
        TriggerTracker* t = s_trackers[list];
        while (t) {
            // Read first, because Unlink frees the record.
            TriggerTracker* next = t->next;
            if (slot < 0 || t->trigger->GetPoolSlot() == slot) Unlink(list, t);
            t = next;
        }
    }
}

void CCESSPoolManager::SetManager(Trigger* trigger, int on) {
    auto* pool = dynamic_cast<CCESSPoolTrigger*>(trigger);
    if (on) {
        if (pool) s_manager = pool;
    } else if (pool && s_manager == pool) {
        // Switching off counts only for the trigger in charge, so a late call from another one
        // cannot remove it.
        s_manager = nullptr;
    }
}

// Takes the slot before the bank, the other way round from SetMaxLive.
void CCESSPoolManager::ChangePoolSize(int slot, int bank, int size) {
    if (s_manager) s_manager->SetMaxLive(bank, slot, size);
}

void CCESSPoolManager::Tick(float frameTime) {
    if (!s_enabled || !s_manager) return;
    // Starts a new round: a tracker yields at most one pooled entity per tick.
    for (auto* t : s_trackers)
        for (; t; t = t->next) t->usedThisTick = 0;
    for (int i = 0; i < kSlots; ++i) {
        Refill(0, i, frameTime);
        Refill(1, i, frameTime);
    }
}

void CCESSPoolManager::Refill(int bank, int slot, float frameTime) {
    SpawnSlot& s = s_slots[bank][slot];
    // Runs down even while the bank has no triggers, so the first one to enrol may be served on
    // the next tick.
    s.countdown -= frameTime;
    if (s.countdown >= 0.0f) return;
    if (s_trackerCount[bank] < 1) return;
    const float delay = s_manager->Delay(bank, slot);
    if (s_manager->RandomDelay(bank, slot)) {
        // The delay is never negative here, so the modulus is at least 1.
        const auto whole = delay < 2.0e9f ? static_cast<std::int32_t>(delay) : 2000000000;
        // A delay of 3.5 gives a whole number from 0 to 3. The cap keeps both the conversion and
        // the + 1 within 32 bits.
        s.countdown = static_cast<float>(CrtRand() % (whole + 1));
    } else {
        s.countdown = delay;
    }
    const int count = s_manager->SpawnCount(bank, slot);
    // With 3 alive, a limit of 5 and a count of 4, two are made. The countdown is already set, so
    // a slot that falls short waits for it before trying again.
    for (int n = 0; n < count && s.live < s_manager->MaxLive(bank, slot); ++n) {
        if (!PickAndCreate(bank, slot)) break;
        ++s.live;
    }
}

// Gathers the triggers that may still spawn and picks one at random. The trigger used last for
// this slot is set aside and serves only when there is no other, which varies the source.
bool CCESSPoolManager::PickAndCreate(int bank, int slot) {
    SpawnSlot& s = s_slots[bank][slot];
    TriggerTracker* candidates[kMaxCandidates];
    int n = 0;
    TriggerTracker* aside = nullptr;
    for (TriggerTracker* t = s_trackers[bank]; t; t = t->next) {
        if (t->trigger->GetPoolSlot() != slot || t->usedThisTick) continue;
        if (t->trigger == s.current) {
            aside = t;
        } else if (t->spawned < t->trigger->GetMaxPoolCount() && n < kMaxCandidates) {
            // Candidates beyond 100 are left out; as Toggle adds at the head, those are the
            // earliest enrolled.
            candidates[n++] = t;
        }
    }
    TriggerTracker* chosen = nullptr;
    if (n > 0)
        chosen = candidates[CrtRand() % n];
    else if (aside && aside->spawned < aside->trigger->GetMaxPoolCount())
        chosen = aside;
    if (!chosen) return false;
    GameEntity* entity = chosen->trigger->CreateEntity();
    if (!entity) return false;
    chosen->usedThisTick = 1;
    ++chosen->spawned;
    s.current = chosen->trigger;
    // Tells OnEntityReleased that this entity has no special record.
    entity->SetFlag2(eFlag2PoolSpawned, true);
    return true;
}

GameEntity* CCESSPoolManager::SpecialCreation(Trigger* trigger) {
    if (!s_manager || !trigger) return nullptr;
    void* memory = g_specialPool.Alloc();
    if (!memory) {
        HostLog("spawn pools: no special tracker left\n");
        return nullptr;
    }
    const int side = trigger->GetPoolBank();
    // Special creations use slot 2 for trigger type 31 and slot 0 otherwise, without asking
    // GetPoolSlot. A side of 0 gives bank -1, which is counted nowhere.
    auto* record = new (memory) SpecialTracker{trigger, trigger->GetTriggerType() == 31 ? 2 : 0, side - 1, nullptr};
    if (side == 1 || side == 2) {
        SpawnSlot& s = s_slots[record->bank][record->slot];
        if (s.live >= s_manager->MaxLive(record->bank, record->slot)) {
            g_specialPool.Free(record);
            return nullptr;
        }
        ++s.live;
    }
    record->next = s_specials;
    s_specials = record;
    ++s_specialCount;
    GameEntity* entity = trigger->CreateEntity();
    // The record went in at the head, so this removes that one and takes the live count back.
    if (!entity) ReleaseSpecial(trigger);
    return entity;
}

void CCESSPoolManager::ReleaseSpecial(const Trigger* trigger) {
    // One record goes per call, the newest first: a trigger with three special entities needs
    // three releases.
    for (SpecialTracker** p = &s_specials; *p; p = &(*p)->next) {
        SpecialTracker* record = *p;
        if (record->trigger != trigger) continue;
        *p = record->next;
        --s_specialCount;
        // A record of neither side counted against no slot.
        if (ValidSlot(record->bank, record->slot)) {
            SpawnSlot& s = s_slots[record->bank][record->slot];
            if (s.live > 0) --s.live;
        }
        g_specialPool.Free(record);
        return;
    }
}

void CCESSPoolManager::OnEntityReleased(GameEntity* entity) {
    if (!entity) return;
    Trigger* trigger = entity->m_triggerRef.Get();
    if (!trigger) return;
    if (!entity->Flag2(eFlag2PoolSpawned)) {
        ReleaseSpecial(trigger);
        return;
    }
    const int slot = trigger->GetPoolSlot();
    const int side = entity->Side();
    // The bank comes from the entity's side and not from the trigger's. Side 3 counts as bank 0;
    // with neither bit set no count changes.
    const int bank = (side & 1) ? 0 : (side & 2) ? 1 : -1;
    if (!ValidSlot(bank, slot)) return;
    SpawnSlot& s = s_slots[bank][slot];
    if (s.live > 0) --s.live;
}

int CCESSPoolManager::Live(int bank, int slot) { return ValidSlot(bank, slot) ? s_slots[bank][slot].live : 0; }
float CCESSPoolManager::Countdown(int bank, int slot) {
    return ValidSlot(bank, slot) ? s_slots[bank][slot].countdown : 0.0f;
}
Trigger* CCESSPoolManager::Current(int bank, int slot) {
    return ValidSlot(bank, slot) ? s_slots[bank][slot].current : nullptr;
}
int CCESSPoolManager::TrackerCount(int side) { return side == 1 || side == 2 ? s_trackerCount[side - 1] : 0; }
// An enrolled trigger that has spawned nothing gives 0; -1 means that it is not enrolled.
int CCESSPoolManager::Spawned(const Trigger* trigger) {
    for (const auto* t : s_trackers)
        for (; t; t = t->next)
            if (t->trigger == trigger) return t->spawned;
    return -1;
}
