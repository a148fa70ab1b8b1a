#include "script/natives/script_entity_render_natives.h"

#include "script/natives/native_owner.h"
#include "script/natives/script_natives.h"
#include "world/banks/render_parts.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstdint>

namespace {

std::uint32_t PartBit(int part) { return 1u << (static_cast<std::uint32_t>(part) & 31u); }

}  // namespace

void NativeSetPriorityCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetCollisionPriority(on);
}

void NativeSetFadeOut(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    float seconds = call.Float(0);
    call.Return();
    // A time that is not a number takes the shortest fade.
    if (!std::isfinite(seconds)) seconds = 0.0f;
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetFadeOut(1, seconds);
}

void NativeSetFadeLevel(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float level = call.Float(0);
    call.Return();
    if (!std::isfinite(level)) return;
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetFadeLevel(level);
}

void NativeSetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int part = call.Int(0);
    const int on = call.Int(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    RpClump* model = entity ? entity->m_renderClump.Get() : nullptr;
    if (!model) return;
    const std::uint32_t mask = ClumpGetRenderPartState(model);
    ClumpSetRenderPartState(model, on ? mask | PartBit(part) : mask & ~PartBit(part));
}

void NativeGetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int part = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    // Without a model every part reads as shown.
    const std::uint32_t mask = ClumpGetRenderPartState(entity ? entity->m_renderClump.Get() : nullptr);
    call.ReturnInt((mask & PartBit(part)) ? 1 : 0);
}
