#include "script/natives/script_performance_natives.h"

#include "platform/rw/rp_random.h"
#include "script/natives/native_owner.h"
#include "script/natives/spawn_pool_native_services.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kRecordBytes = 12;
constexpr std::uint32_t kSoldierBit = 0x20;
constexpr std::uint32_t kPuppetBit = 0x200000;

std::uint8_t* Record(GameEntity* entity, int set) {
    const SoldierNativeServices& s = GetSoldierNativeServices();
    return entity && s.performanceRecord ? s.performanceRecord(entity, set) : nullptr;
}

std::uint8_t* LastHit(GameEntity* entity) {
    const SoldierNativeServices& s = GetSoldierNativeServices();
    return entity && s.lastHitRecord ? s.lastHitRecord(entity) : nullptr;
}

void SetByte(std::uint8_t* bytes, int index, int value) {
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
    if (!entity || !(entity->KindWord() & (kSoldierBit | kPuppetBit))) return;
    std::uint8_t* r = LastHit(entity);
    const std::uint8_t* selected = static_cast<const std::uint8_t*>(entity->GetPerformanceData());
    if (!r) return;
    r[0] = selected ? selected[3] : 0;
    r[1] = static_cast<std::uint8_t>(entity->GetPosture());
    r[2] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(RpRandom()) % 9u);
    r[3] = 1;
    r[4] = r[5] = static_cast<std::uint8_t>(RpRandom() & 3u);
    for (int i = 6; i < kRecordBytes; ++i) r[i] = 1;
    entity->SetHitPoints(-1);
}

void NativeGetLastHitLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    const std::uint8_t* r = entity && entity->AsSoldierEntity() ? LastHit(entity) : nullptr;
    call.ReturnInt(r ? r[2] : -1);
}

void NativeDisablePerformances(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetPerformancesDisabled(on);
}
