/*
 * Changes how a script's own entity looks: sort key, star status, scale, bounds, fade and visible
 * model parts. Each native unpacks its arguments from the record through NativeCall, completes the
 * call, then resolves the owner to an entity and applies the change, so an owner without an entity
 * still gets its call completed and nothing else happens. Natives that answer the script complete
 * the call last, once the result is known. Work that depends on the kind of character or vehicle
 * goes through the shared g_look services, which hold null pointers until the game installs its
 * own.
 */
#include "script/natives/script_entity_render_natives.h"

#include "god/god_string.h"
#include "platform/rw/rp_atomic.h"
#include "script/named_asset.h"
#include "script/natives/native_owner.h"
#include "script/natives/script_natives.h"
#include "world/animation/anim_object.h"
#include "world/banks/render_parts.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstdint>

namespace {

// Shared by the whole process and replaced as one value by SetScriptEntityLookServices. Both
// pointers start null, so each use tests its pointer first.
ScriptEntityLookServices g_look;

// Masking with 31 keeps the shift within the 32-bit word, where a larger shift would be undefined.
// Part numbers wrap: 33 gives bit 1 and -1 gives bit 31.
std::uint32_t PartBit(int part) { return 1u << (static_cast<std::uint32_t>(part) & 31u); }

// Works on a copy of the sphere and hands it back through the setter. A null centreHeight leaves
// the centre as it is; otherwise only its y is replaced.
void ScaleSphereRadius(RpAtomic* atomic, float scale, const float* centreHeight) {
    if (!atomic) return;
    RwSphere sphere = *RpAtomicGetBoundingSphere(atomic);
    sphere.radius *= scale;
    if (centreHeight) sphere.center.y = *centreHeight;
    RpAtomicSetBoundingSphere(atomic, &sphere);
}

}  // namespace

ScriptEntityLookServices& GetScriptEntityLookServices() { return g_look; }
void SetScriptEntityLookServices(const ScriptEntityLookServices& services) { g_look = services; }

void NativeSetRenderPriority(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t priority = call.Word(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->m_renderSortKey = priority;
}

void NativeSetStarStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t status = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->m_starStatus = status;
}

void NativeSetPriorityCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetCollisionPriority(on);
}

void NativeSetEntityScale(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float scale = call.Float(0);
    call.Return();
    // A scale that is not a number would leave the entity without a size.
    if (!std::isfinite(scale)) return;
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    // The animation object takes the scale as an absolute value, unlike the radius and half height
    // below, which are multiplied.
    if (entity->m_anim) entity->m_anim->m_scale = scale;
    if (g_look.secondAnimObject)
        if (AnimObject* second = g_look.secondAnimObject(entity)) second->m_scale = scale;
    entity->SetScale(scale);
    // Relative: a second call scales the size again.
    entity->m_radius *= scale;
    // Has to come before the centre is worked out, which uses the height already scaled.
    entity->m_halfHeight *= scale;
    ScaleSphereRadius(entity->GetCollisionAtomic(), scale, nullptr);
    // A half height of 100 scaled by 2 becomes 200, and the sphere's centre is then put at 100.
    const float centre = entity->m_halfHeight * 0.5f;
    // The world atomic also gets a new centre height; the collision atomic keeps its centre and
    // grows in radius alone.
    ScaleSphereRadius(entity->m_worldAtomic.Get(), scale, &centre);
}

void NativeSetMyWidthHeight(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float width = call.Float(0);
    const float height = call.Float(1);
    call.Return();
    // Both numbers must be finite or neither is stored, so the entity never ends up with one new
    // size and one old. These are absolute values, and the bounding spheres are not touched.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    if (GameEntity* entity = NativeOwnerEntity(owner)) {
        entity->m_radius = width;
        entity->m_halfHeight = height;
    }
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
    // A level that is not finite drops the request, whereas NativeSetFadeOut replaces such a time
    // by 0 and still fades.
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
    // Only the named bit changes. From a mask of 5, turning part 1 on gives 7, and turning part 0
    // off gives 4.
    ClumpSetRenderPartState(model, on ? mask | PartBit(part) : mask & ~PartBit(part));
}

void NativeGetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int part = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    // Without a model every part reads as shown.
    const std::uint32_t mask = ClumpGetRenderPartState(entity ? entity->m_renderClump.Get() : nullptr);
    // Reduced to 1 or 0, so the script does not see the bit's own weight, which for part 4 would
    // be 16.
    call.ReturnInt((mask & PartBit(part)) ? 1 : 0);
}

void NativeSetRenderPartStateByName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID part = call.God(0);
    const int on = call.Int(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    RpClump* model = entity ? entity->m_renderClump.Get() : nullptr;
    const GodString* name = GodAsString(NamedAsset(part));
    // An asset that is no string, or a string without text, changes nothing.
    if (model && name && name->GetText()) ClumpSetRenderPartStateByName(model, name->GetText(), on);
}

void NativeSwitchToDestroyedClump(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    VehicleEntity* vehicle = entity ? entity->AsVehicleEntity() : nullptr;
    // The answer is 0 for an owner that is no vehicle and also when no service is installed, so a
    // script cannot tell these from a vehicle without a destroyed part.
    call.ReturnInt(vehicle && g_look.switchToDestroyedClump ? g_look.switchToDestroyedClump(vehicle) : 0);
}
