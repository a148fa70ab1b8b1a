/*
 * Lets scripts edit an entity's performance and hit records, look up performances by those
 * records, and start or stop them. A script fills a 12-byte record, which serves as the key into
 * the performance map or the hit and death map; the index found goes to the performer's
 * RequestPerformance, and -1 means no match. PlayEntityPerformance is the common path for ordinary
 * performances, while the hit and death natives look up and request on their own. A set has to be
 * selected before it is played, because the key is read from the entity at that moment. Records,
 * triggers and weapon classes come through services that may be absent, so each is tested before
 * use.
 */
#include "script/natives/script_performance_natives.h"

#include "platform/rw/rp_random.h"
#include "script/message_trigger_services.h"
#include "script/natives/native_owner.h"
#include "script/natives/native_services.h"
#include "script/natives/performance_native_services.h"
#include "script/natives/spawn_pool_native_services.h"
#include "script/performance_services.h"
#include "script/pobject.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_object.h"
#include "world/animation/hit_death_map.h"
#include "world/animation/performance_map.h"
#include "world/entity/game_entity.h"

#include <cstring>

namespace {

// Length of the performance and hit records and of the lookup key; the index checks and the copy
// into the local key depend on it.
constexpr int kRecordBytes = 12;
constexpr std::uint32_t kSoldierBit = 0x20;
constexpr std::uint32_t kPuppetBit = 0x200000;
constexpr int kHitKind = 6;
constexpr int kDeathKind = 7;
constexpr float kAlarmCrankReach = 2000.0f;
// Passed as the weapon class in a transition search for any entity that is not a soldier.
constexpr int kWeaponClassOfOthers = 255;

const PerformanceNativeServices& Perf() { return GetPerformanceNativeServices(); }

// The 12-byte key of the trigger in a script's trigger slot; none for a
// slot that holds no performance trigger.
const std::uint8_t* TriggerKey(int slot) {
    Trigger* trigger = TriggerOfProximitySlot(slot);
    return trigger && Perf().triggerPerformanceKey ? Perf().triggerPerformanceKey(trigger) : nullptr;
}

// Below 1 hit point the death kind is used: 1 gives 6, while 0 and -1 give 7.
int HitOrDeathKind(GameEntity* entity) { return entity->GetHitPoints() < 1 ? kDeathKind : kHitKind; }

// The at row of the rotation of q, scaled by 2 / |q|^2 so that q need not
// be of unit length.
RwV3d QuatAtRow(const float q[4]) {
    // A zero quaternion gives s = 0 and so the row (0, 0, 1), without a division by zero. For q =
    // (0, 1, 0, 1), n is 2 and s is 1, which gives (1, 0, 0), the same as for the unit quaternion
    // of a quarter turn about y.
    const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    return RwV3d{s * (q[0] * q[2] + q[3] * q[1]), s * (q[1] * q[2] - q[3] * q[0]),
                 1.0f - s * (q[0] * q[0] + q[1] * q[1])};
}

// Set 0 is the ordinary performance record and set 1 the special idle one. Null means no entity or
// no service, and callers have to test for it.
std::uint8_t* Record(GameEntity* entity, int set) {
    const SoldierNativeServices& s = GetSoldierNativeServices();
    return entity && s.performanceRecord ? s.performanceRecord(entity, set) : nullptr;
}

std::uint8_t* LastHit(GameEntity* entity) {
    const SoldierNativeServices& s = GetSoldierNativeServices();
    return entity && s.lastHitRecord ? s.lastHitRecord(entity) : nullptr;
}

void SetByte(std::uint8_t* bytes, int index, int value) {
    // Indexes outside 0 to 11 are ignored, as is a missing record. Values keep their low 8 bits:
    // 300 is stored as 44 and -1 as 255.
    if (bytes && index >= 0 && index < kRecordBytes) bytes[index] = static_cast<std::uint8_t>(value);
}

void SetRecordValue(ObjectHandle owner, const ScriptNativeRecord* record, int set) {
    NativeCall call(record);
    const int index = call.Int(0);
    const int value = call.Int(1);
    call.Return();
    SetByte(Record(NativeOwnerEntity(owner), set), index, value);
}

}  // namespace

void NativeSetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record) { SetRecordValue(owner, record, 0); }

void NativeSetSpecialIdlePerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetRecordValue(owner, record, 1);
}

void NativeGetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    const std::uint8_t* bytes = Record(NativeOwnerEntity(owner), 0);
    // Stored bytes read back as 0 to 255, so -1 is free to mean a bad index or no record. A value
    // written as -1 therefore reads as 255 and not as the error.
    call.ReturnInt(bytes && index >= 0 && index < kRecordBytes ? bytes[index] : -1);
}

void NativeSetHitDeathValue(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    const int value = call.Int(1);
    call.Return();
    SetByte(LastHit(NativeOwnerEntity(owner)), index, value);
}

void NativeSetupAssassinationValues(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    // Either bit is enough: soldiers and puppets go on, while other entities keep their records
    // and hit points.
    if (!entity || !(entity->KindWord() & (kSoldierBit | kPuppetBit))) return;
    std::uint8_t* r = LastHit(entity);
    const std::uint8_t* selected = static_cast<const std::uint8_t*>(entity->GetPerformanceData());
    // Leaving here also skips the change of hit points, so an entity without a hit record is not
    // brought down by this native.
    if (!r) return;
    r[0] = selected ? selected[3] : 0;
    r[1] = static_cast<std::uint8_t>(entity->GetPosture());
    // The cast to unsigned keeps the remainder from being negative, so the byte falls in 0 to 8.
    // It is the same byte that NativeGetLastHitLocation reports.
    r[2] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(RpRandom()) % 9u);
    r[3] = 1;
    // One random draw of 0 to 3 serves both bytes, so they always match; two draws would let them
    // differ.
    r[4] = r[5] = static_cast<std::uint8_t>(RpRandom() & 3u);
    // Fills the rest of the record, bytes 6 to 11, so nothing of an earlier hit remains in the
    // key.
    for (int i = 6; i < kRecordBytes; ++i) r[i] = 1;
    // Puts the entity below 1 hit point, so HitOrDeathKind picks the death kind at the next hit or
    // death lookup.
    entity->SetHitPoints(-1);
}

void NativeGetLastHitLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    // Narrower than NativeSetupAssassinationValues: a puppet can have its record filled there but
    // gets -1 here.
    const std::uint8_t* r = entity && entity->AsSoldierEntity() ? LastHit(entity) : nullptr;
    call.ReturnInt(r ? r[2] : -1);
}

void NativeDisablePerformances(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetPerformancesDisabled(on);
}

// Prefers the performer of the owning script object itself and falls back to that of the owner's
// entity. Null when neither has one.
PObject* NativeOwnerPerformer(ObjectHandle owner) {
    if (ScriptObject* object = NativeOwnerObject(owner))
        if (PObject* player = object->AsPObject()) return player;
    GameEntity* entity = NativeOwnerEntity(owner);
    return entity ? entity->GetPObject() : nullptr;
}

// Gives the hold class for the performance lookup. The first prop value above zero wins at once,
// without the weapon or the flags being looked at.
int PerformanceHoldClass(GameEntity* entity) {
    // A prop's value stands in for the weapon's hold class while it is held.
    for (std::int32_t word : entity->m_propValues)
        if (word > 0) return word;
    const int weapon = Perf().weaponHoldClass ? Perf().weaponHoldClass(entity) : -1;
    // No weapon service and a negative class from it both end as hold class 0, and the flag
    // offsets below are not added.
    if (weapon < 0) return 0;
    int hold = weapon;
    // The two offsets add up: class 2 with both flags set gives 2 + 8 + 4 = 14. Bits 35 and 32 lie
    // above the low half, so the flags must stay a 64-bit word.
    if ((entity->m_flags >> 35) & 1) hold += 8;
    if ((entity->m_flags >> 32) & 1) hold += 4;
    return hold;
}

// Looks up the entity's selected performance and asks its performer to play it. Position and
// direction may be null; a, b and c are passed on unchanged as the fourth, seventh and eighth
// arguments of RequestPerformance. Does nothing for a null entity, disabled performances or no
// performer.
void PlayEntityPerformance(GameEntity* entity, const RwV3d* position, const RwV3d* direction, int a, int b, int c) {
    if (!entity || entity->ArePerformancesDisabled()) return;
    PObject* performer = entity->GetPObject();
    const auto* key = static_cast<const std::uint8_t*>(entity->GetPerformanceData());
    if (!performer) return;
    const int index = key ? PerformanceMapLookup(CurrentPerformanceMap(), key, PerformanceHoldClass(entity), 0) : -1;
    if (index == -1) {
        // Without a key or a match the performer is told to finish, so an older performance is not
        // left running in place of the one asked for.
        performer->FinishPerformance(0, 0);
        return;
    }
    performer->RequestPerformance(index, position, direction, a, 0, 0, b, c);
    // Category 1 marks performances started here; the hit and death natives use 2.
    performer->m_category = 1;
}

void NativeSetPerformanceMap(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    call.Return();
    const std::uint8_t* key = TriggerKey(slot);
    PObject* player = NativeOwnerPerformer(owner);
    // Looked up with hold class 0, whatever the owner holds. If nothing matches, the current
    // performance is left alone, unlike in PlayEntityPerformance.
    const int index = key ? PerformanceMapLookup(CurrentPerformanceMap(), key, 0, 0) : -1;
    if (player && index != -1) player->RequestPerformance(index, nullptr, nullptr, 0, 0, 0, 0, 0);
}

void NativeSetPerformanceID(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    call.Return();
    PObject* player = NativeOwnerPerformer(owner);
    // The index goes straight to the performer without a map lookup; only -1 is filtered out, as
    // it stands for no performance.
    if (player && index != -1) player->RequestPerformance(index, nullptr, nullptr, 0, 0, 0, 0, 0);
}

void NativePlayHitDeathAnim(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    PObject* performer = entity ? entity->GetPObject() : nullptr;
    const std::uint8_t* key = TriggerKey(slot);
    // The key comes from the trigger, but the kind depends on the entity's own hit points, so the
    // same trigger can give a hit or a death.
    const int index = entity && key ? HitDeathMapLookup(CurrentHitDeathMap(), key, HitOrDeathKind(entity), 0) : -1;
    // On failure the script gets 0 and the running performance goes on, where
    // NativePlayHitDeathAnimDefaultData would finish it.
    if (!performer || index == -1) {
        call.ReturnInt(0);
        return;
    }
    performer->RequestPerformance(index, nullptr, nullptr, 0, 1, 1, 0, 0);
    performer->m_category = 2;
    call.ReturnInt(1);
}

void NativePlayHitDeathAnimDefaultData(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    PObject* performer = entity ? entity->GetPObject() : nullptr;
    int index = -1;
    if (entity && (entity->KindWord() & (kSoldierBit | kPuppetBit))) {
        const int kind = HitOrDeathKind(entity);
        const std::uint8_t* last = LastHit(entity);
        std::uint8_t key[kRecordBytes] = {};
        // A local copy, so that the second attempt can change bytes 2 and 3 without altering the
        // entity's last hit record.
        if (last) std::memcpy(key, last, sizeof key);
        const HitDeathMap* map = CurrentHitDeathMap();
        index = HitDeathMapLookup(map, key, kind, 0);
        // Same key and kind as the main lookup, with 1 as the last argument to fetch the
        // follow-up.
        std::int16_t followUp = HitDeathMapLookup(map, key, kind, 1);
        if (index == -1) {
            // The hit's own location and class failing, the performance's.
            if (const auto* selected = static_cast<const std::uint8_t*>(entity->GetPerformanceData())) {
                key[2] = selected[2];
                key[3] = selected[3];
            }
            index = HitDeathMapLookup(map, key, kind, 0);
            // Looked up again with the changed key, so that the index and the follow-up come from
            // the same key.
            followUp = HitDeathMapLookup(map, key, kind, 1);
        }
        // Passed on whatever the lookups gave, even if index is -1 or the entity has no performer,
        // since those cases are handled only afterwards.
        if (Perf().setHitDeathFollowUp) Perf().setHitDeathFollowUp(entity, followUp);
    }
    if (!performer) {
        call.ReturnInt(0);
        return;
    }
    if (index == -1) {
        // The script still gets 0, but the performer is made to finish what it was playing.
        performer->FinishPerformance(0, 0);
        call.ReturnInt(0);
        return;
    }
    performer->RequestPerformance(index, nullptr, nullptr, 0, 1, 1, 0, 0);
    performer->m_category = 2;
    call.ReturnInt(1);
}

namespace {

void PlaySet(ObjectHandle owner, const ScriptNativeRecord* record, int set) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    // Must come before the play call, which reads the entity's performance data to build its key.
    entity->SelectPerformanceSet(set);
    PlayEntityPerformance(entity, nullptr, nullptr, 0, 0, 0);
}

}  // namespace

void NativePlayCurrentPerformance(ObjectHandle owner, const ScriptNativeRecord* record) { PlaySet(owner, record, 0); }

void NativePlaySpecialIdlePerformance(ObjectHandle owner, const ScriptNativeRecord* record) {
    PlaySet(owner, record, 1);
}

// At the cover point the AI holds, turned as the point registers; where the
// character stands without one.
void NativePlayCoverPointRegistrationPerformance(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    RwV3d position, direction;
    // Position and direction are left uninitialised until the service fills them, so they may be
    // used only when it returned true.
    const bool atCover = Perf().coverRegistration && Perf().coverRegistration(entity, &position, &direction);
    entity->SelectPerformanceSet(0);
    if (atCover)
        PlayEntityPerformance(entity, &position, &direction, 0, 1, 0);
    else
        PlayEntityPerformance(entity, nullptr, nullptr, 0, 0, 0);
}

void NativePlayAlarmCrankPerformance(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    const RwV3d* from = entity ? entity->GetPosition() : nullptr;
    RwV3d position;
    float q[4];
    // Any failure leaves before a set is selected, so the entity is unchanged. The position and q
    // hold values only after the search succeeds.
    if (!from || !Perf().nearestAlarmCrank || !Perf().nearestAlarmCrank(*from, kAlarmCrankReach, &position, q)) return;
    const RwV3d at = QuatAtRow(q);
    entity->SelectPerformanceSet(0);
    PlayEntityPerformance(entity, &position, &at, 1, 0, 0);
}

// The soldier takes the gun and walks to its use point.
void NativePlayPickUpMMGPerformance(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    RwV3d position, direction;
    // The pickup is the last test on purpose of order: it acts on the entity, so it runs only once
    // the entity and the service are known to exist. If it fails, neither the set nor the
    // performance changes.
    if (!entity || !Perf().pickUpMountedWeapon || !Perf().pickUpMountedWeapon(entity, &position, &direction)) return;
    entity->SelectPerformanceSet(0);
    PlayEntityPerformance(entity, &position, &direction, 1, 0, 1);
}

void NativeGotoPointUsingRegistration(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d point{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    // The goal is given to the AI before the performance starts. Without the service the
    // performance is still requested with the point as its position.
    if (Perf().setGoalPoint) Perf().setGoalPoint(entity, point);
    // Uses the entity's present forward direction, so no new facing is asked for. No set is
    // selected first, so whichever one is current is played.
    PlayEntityPerformance(entity, &point, entity->GetForward(), 1, 0, 0);
}

void NativeWillTransitionPlay(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int performance = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    int result = 0;
    if (entity && entity->GetPObject()) {
        SoldierEntity* soldier = entity->AsSoldierEntity();
        auto animClass = GetScriptNativeServices().firstWeaponAnimClass;
        // A soldier without the animation class service counts as class 0, anything else as 255.
        const int weaponClass = soldier ? (animClass ? animClass(soldier) : 0) : kWeaponClassOfOthers;
        // Only whether a transition exists matters here, so null is passed as the last argument
        // and the result is reduced to 1 or 0.
        result = FindPerformanceTransition(weaponClass, entity->GetPosture(), performance, nullptr) ? 1 : 0;
    }
    call.ReturnInt(result);
}

void NativeStopCurrentPerformance(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    // Uses the same choice of performer as the natives that start by map or index, so a script
    // object with its own performer stops that one.
    if (PObject* player = NativeOwnerPerformer(owner)) player->Stop();
}

void NativeGetPrimaryAnimationDuration(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    // The answer is 0 when there is no entity or no animation object. Only the entity's first
    // animation object is asked.
    NativeCall(record).ReturnFloat(entity && entity->m_anim ? entity->m_anim->GetPrimaryDuration() : 0.0f);
}
