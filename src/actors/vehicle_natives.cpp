/*
 * Implements the script natives for vehicles: driving and firing them, seating players, letting
 * soldiers and gimps ride or attach, and answering queries about them. Each native wraps its call
 * record in a NativeCall, reads its arguments in script order, ends the call with one Return form
 * on every path, and quietly does nothing or answers a default when its target does not resolve.
 * Targets come by three routes: the script's owner, a name bound to an entity, or a handle passed
 * as an argument. The ride, attach, detach and mounted weapon natives share the soldier's
 * m_attachEntity, and gimps use m_parent in the same way, so a change to how one native writes
 * these fields affects the others. Arguments must be read before the call is ended.
 */
#include "actors/vehicle_natives.h"

#include "actors/gimp_entity.h"
#include "actors/player_entity.h"
#include "actors/soldier_entity.h"
#include "actors/vehicle_entity.h"
#include "ai/maneuver.h"
#include "levelobjects/trigger.h"
#include "platform/rw/rw_frame.h"
#include "script/ai_object.h"
#include "script/message_trigger_services.h"
#include "script/named_asset.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "script/natives/native_owner.h"
#include "script/natives/script_natives.h"
#include "script/tavimessman.h"
#include "world/animation/attach_points.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// Bit in AIData::m_aiFlags; the word holds other flags too, so it is set and cleared by mask and
// never assigned whole.
constexpr std::uint32_t kAIFlagBlockFacing = 0x400;
constexpr std::uint32_t kEntityFlagWaitForNoRender = 0x800;
constexpr float kRadToDeg = 57.29578f;

// The As helpers accept null and pass it on, so lookups can be chained and tested once at the end.
VehicleEntity* AsVehicle(GameEntity* e) { return e ? e->AsVehicleEntity() : nullptr; }
VehicleEntity* OwnerVehicle(ObjectHandle owner) { return AsVehicle(NativeOwnerEntity(owner)); }
SoldierEntity* AsSoldier(GameEntity* e) { return e ? e->AsSoldierEntity() : nullptr; }
// A name's vehicle: the name must be bound to a live entity that is one.
VehicleEntity* NamedVehicle(GodID name) { return AsVehicle(NamedEntity(NamedAsset(name))); }
// The kind bit is tested before the conversion, so an entity without eKindPlayer gives null here
// without AsPlayerEntity being called.
PlayerEntity* AsPlayer(GameEntity* e) { return e && (e->KindWord() & eKindPlayer) ? e->AsPlayerEntity() : nullptr; }

// Turns an entity handle into the handle of that entity's AI object, which is a different value. A
// handle that resolves to no entity gives 0.
std::uint32_t AIObjectOf(EntityHandle handle) {
    GameEntity* e = EntityFromHandleValue(handle);
    return e ? e->GetAIObjectHandle() : 0;
}

// The mounted weapon of the vehicle the soldier owner rides, or of the
// owner vehicle itself.
GameEntity* OwnerMountedWeapon(ObjectHandle owner, EntityHandle* handle) {
    GameEntity* e = NativeOwnerEntity(owner);
    VehicleEntity* v = nullptr;
    // A soldier is looked up through m_attachEntity, so this finds a vehicle only while that
    // handle refers to one; it covers both riding and unparented attachment, since both store
    // there.
    if (SoldierEntity* s = AsSoldier(e))
        v = AsVehicle(EntityFromHandleValue(s->m_attachEntity));
    else
        v = AsVehicle(e);
    // On this path *handle is left untouched, so a caller that passes one must set it beforehand.
    if (!v) return nullptr;
    // The handle is written before it is resolved: a caller can receive a nonzero handle together
    // with a null entity when the weapon no longer resolves.
    if (handle) *handle = v->m_mountedWeapon;
    return EntityFromHandleValue(v->m_mountedWeapon);
}

// The natives that hand their one argument to the owner's vehicle and
// leave nothing: nothing happens when the owner is no vehicle.
template <typename Value, typename Apply>
void SetOnOwnerVehicle(ObjectHandle owner, const ScriptNativeRecord* record, Apply apply) {
    // Argument and return are handled whether or not the owner is a vehicle, so the script call is
    // completed in both cases.
    NativeCall call(record);
    Value value{};
    // Any Value type other than float is read as an int, so a new argument type needs its own
    // branch here.
    if constexpr (std::is_same_v<Value, float>)
        value = call.Float(0);
    else
        value = call.Int(0);
    call.Return();
    if (VehicleEntity* v = OwnerVehicle(owner)) apply(*v, value);
}

// The natives on the vehicle their name argument is bound to, leaving
// nothing.
template <typename Apply>
void OnNamedVehicle(const ScriptNativeRecord* record, Apply apply) {
    // The target comes from the name alone, so the natives built on this ignore which object runs
    // the script.
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    if (VehicleEntity* v = NamedVehicle(name)) apply(*v);
}

// The natives that set a vehicle's permission: its name, then the value.
template <typename Apply>
void SetNamedVehicleAllowed(const ScriptNativeRecord* record, Apply apply) {
    // Argument 0 is the name and argument 1 the value; the value reaches apply as given, not
    // reduced to 0 or 1.
    NativeCall call(record);
    const GodID name = call.God(0);
    const int allow = call.Int(1);
    call.Return();
    if (VehicleEntity* v = NamedVehicle(name)) apply(*v, allow);
}

// A handle's player put into a place on the vehicle; no entity empties the
// place, and an entity that is no player changes nothing.
template <typename Attach, typename Detach>
void PlacePlayer(VehicleEntity* v, EntityHandle handle, Attach attach, Detach detach) {
    // Without a vehicle neither callback runs, so the callbacks may take the reference for
    // granted.
    if (!v) return;
    GameEntity* e = EntityFromHandleValue(handle);
    // The test is on the resolved entity, not on the handle being 0, so a nonzero handle that
    // resolves to nothing also empties the place.
    if (!e)
        detach(*v);
    else if (PlayerEntity* player = AsPlayer(e))
        attach(*v, player);
}

}  // namespace

namespace VehicleNatives {

// The factor comes to about 0.7493: a script speed of 40 becomes 40 * 1618.4615 * 100 / 216000, or
// about 29.97.
float MaxSpeedOfScriptSpeed(float speed) { return speed * 1618.4615f * 100.0f / 216000.0f; }

// Gives the signed angle in degrees between two facings on the ground plane, ignoring height. Both
// are flattened and normalised, the dot product gives the size and the cross product's y the sign.
// With the gunner at (0,0,1) and the bone at (1,0,0) the dot is 0, so the size is 90; the cross
// term is 1*1 - 0*0 = 1, so the result is -90. Swapping the two gives +90.
float RingMountAngle(const RwV3d& gunnerAt, const RwV3d& boneAt) {
    RwV3d a{gunnerAt.x, 0.0f, gunnerAt.z}, b{boneAt.x, 0.0f, boneAt.z};
    const float la = std::sqrt(a.x * a.x + a.z * a.z), lb = std::sqrt(b.x * b.x + b.z * b.z);
    // A facing with no ground-plane part gives nothing to turn to.
    if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
    // Unit length is needed for the dot product below to be the cosine of the angle.
    a = RwV3d{a.x / la, 0.0f, a.z / la};
    b = RwV3d{b.x / lb, 0.0f, b.z / lb};
    // Kept from 180 (where the side is undecided), but not from 0: a gun
    // already facing the gunner's way stays where it is.
    const float d = std::clamp(a.x * b.x + a.z * b.z, -0.99999f, 1.0f);
    // The clamp limits the size to about 179.74 degrees, and its upper bound keeps a dot product
    // rounded slightly above 1 from making acos return NaN.
    float angle = std::acos(d) * kRadToDeg;
    // y of a x b.
    if (a.z * b.x - a.x * b.z > 0.0f) angle = -angle;
    return angle;
}

}  // namespace VehicleNatives

// --- Vehicle control ---

void VehicleNativeVehicleSetEngine(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<int>(owner, record, [](VehicleEntity& v, int on) { v.SetEngine(on); });
}

void VehicleNativeVehicleSetMaxThrottle(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float max) { v.SetMaxThrottle(max); });
}

void VehicleNativeVehicleSetThrottle(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float throttle) { v.SetThrottle(throttle); });
}

void VehicleNativeVehicleSetBrake(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<int>(owner, record, [](VehicleEntity& v, int brake) {
        // The throttle is zeroed for every brake value, 0 included, so a script that releases the
        // brake must set the throttle again to drive on.
        v.SetBrake(brake);
        v.SetThrottle(0.0f);
    });
}

void VehicleNativeVehicleSetSteering(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float steering) { v.SetSteering(steering); });
}

void VehicleNativeVehicleSetMaxSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float speed) {
        // Written straight into the body after scaling, so m_body.maxSpeed is not in the script's
        // unit.
        v.m_body.maxSpeed = VehicleNatives::MaxSpeedOfScriptSpeed(speed);
    });
}

void VehicleNativeVehicleSetCruiseSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The speed is handed over unscaled, unlike the maximum speed; SetCruiseSpeed is static and
    // works on the body it is given.
    SetOnOwnerVehicle<float>(owner, record,
                             [](VehicleEntity& v, float speed) { VehicleEntity::SetCruiseSpeed(&v.m_body, speed); });
}

void VehicleNativeVehicleGetVelocity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = OwnerVehicle(owner);
    // A missing vehicle counts as standing still, so the script reads 0.
    const RwV3d u = v ? v->m_body.velocity : RwV3d{0.0f, 0.0f, 0.0f};
    // This is the length of the whole vector, vertical motion included: (3, 0, 4) gives 5. It is
    // in the body's own unit, with no conversion back to script speed.
    call.ReturnFloat(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z));
}

void VehicleNativeVehicleEnablePhysics(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<int>(owner, record, [](VehicleEntity& v, int on) { v.m_body.enabled = on; });
}

void VehicleNativeVehicleSetGimpLevel(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<int>(owner, record, [](VehicleEntity& v, int level) { v.m_gimpLevel = level; });
}

void VehicleNativeVehicleSecondaryTurn(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float rate) { v.TurnTurret(rate, 1); });
}

void VehicleNativeVehicleSecondaryPitch(ObjectHandle owner, const ScriptNativeRecord* record) {
    SetOnOwnerVehicle<float>(owner, record, [](VehicleEntity& v, float rate) { v.TiltGun(rate); });
}

void VehicleNativeVehicleFireWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int weapon = call.Int(0);
    VehicleEntity* v = OwnerVehicle(owner);
    // The result of FireWeapon goes back to the script; without a vehicle the answer is 0.
    call.ReturnInt(v ? v->FireWeapon(weapon, nullptr, 0) : 0);
}

void VehicleNativeSetVehicleWeaponDisabled(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int weapon = call.Int(0);
    const int disabled = call.Int(1);
    call.Return();
    VehicleEntity* v = OwnerVehicle(owner);
    if (!v) return;
    // One bit per weapon, so weapon 3 is 0x8. Masking with 31 keeps the shift inside the 32-bit
    // word, where a larger count would be undefined; it also means numbers wrap, so 33 addresses
    // the same bit as 1.
    const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(weapon) & 31u);
    if (disabled)
        v->m_disabledWeapons |= bit;
    else
        v->m_disabledWeapons &= ~bit;
}

void VehicleNativeVehicleGetDeathTask(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = OwnerVehicle(owner);
    call.ReturnInt(v ? v->GetDeathTask() : 0);
}

void VehicleNativeVehicleAllowAttack(ObjectHandle, const ScriptNativeRecord* record) {
    // The vehicle is the one named in the first argument, not the script's owner, so any script
    // can change another vehicle's permission.
    SetNamedVehicleAllowed(record, [](VehicleEntity& v, int allow) { v.m_attackAllowed = allow; });
}

void VehicleNativeVehicleAllowMove(ObjectHandle, const ScriptNativeRecord* record) {
    SetNamedVehicleAllowed(record, [](VehicleEntity& v, int allow) { v.SetMoveAllowed(allow); });
}

// --- Crew, passengers, riders and attachment ---

void VehicleNativeVehicleInProximity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    call.Return();
    PlayerEntity* player = AsPlayer(NativeOwnerEntity(owner));
    if (!player) return;
    // Only a vehicle's enter-exit trigger is a trigger the player may enter by.
    Trigger* trigger = slot >= 0 ? TriggerOfProximitySlot(slot) : nullptr;
    PlayerVehicleTrigger* entry = trigger ? dynamic_cast<PlayerVehicleTrigger*>(trigger) : nullptr;
    // A trigger of another type leaves the player's present entry alone, while a negative slot, or
    // one without a trigger, goes on with null and clears it.
    if (trigger && !entry) return;
    player->SetVehicleInProximity(entry);
}

void VehicleNativeVehicleAttachEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    call.Return();
    // A handle that resolves to no entity takes the driver out, so scripts use this one native for
    // both getting in and getting out.
    PlacePlayer(
        OwnerVehicle(owner), handle, [](VehicleEntity& v, PlayerEntity* player) { v.AttachDriver(player); },
        [](VehicleEntity& v) { v.DetachDriver(); });
}

void VehicleNativeVehicleAttachEntityToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    call.Return();
    // Same rule as for the driver's seat, but with the mounted weapon's own attach and detach
    // pair.
    PlacePlayer(
        OwnerVehicle(owner), handle, [](VehicleEntity& v, PlayerEntity* player) { v.AttachToMountedWeapon(player); },
        [](VehicleEntity& v) { v.DetachFromMountedWeapon(); });
}

void VehicleNativeVehicleAttachPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    const std::uint32_t point = call.Word(1);
    // Arguments are the handle, the attach point and then three offsets; all five are read even
    // when the call turns out to be a detach.
    const float dx = call.Float(2), dy = call.Float(3), dz = call.Float(4);
    call.Return();
    // The attach callback may capture these locals by reference because PlacePlayer calls it
    // before returning and does not keep it.
    PlacePlayer(
        OwnerVehicle(owner), handle,
        [&](VehicleEntity& v, PlayerEntity* player) { v.AttachPassenger(player, point, dx, dy, dz); },
        [](VehicleEntity& v) { v.DetachPassenger(); });
}

// Driver and player passenger share the one seat.
void VehicleNativeVehicleGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = OwnerVehicle(owner);
    // The script receives the AI object handle of the occupant, not the entity handle kept in
    // m_driver; an empty seat gives 0.
    call.ReturnWord(v ? AIObjectOf(v->m_driver) : 0);
}

void VehicleNativeVehicleGetPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The called native handles the whole record, including the return value, so no NativeCall may
    // be made here as well.
    VehicleNativeVehicleGetAttachedEntity(owner, record);
}

void VehicleNativeVehicleMountedWeaponGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = OwnerVehicle(owner);
    GameEntity* weapon = v ? EntityFromHandleValue(v->m_mountedWeapon) : nullptr;
    const EntityServices& services = GetEntityServices();
    // The user is known only through an optional service. When the service is not installed, or
    // the weapon does not resolve, the answer is 0, just as for an unmanned weapon.
    GameEntity* user = weapon && services.mountedWeaponUser ? services.mountedWeaponUser(weapon) : nullptr;
    call.ReturnWord(user ? user->GetAIObjectHandle() : 0);
}

void VehicleNativeVehicleGetMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Must start at 0, since OwnerMountedWeapon leaves it alone when there is no vehicle.
    EntityHandle handle = 0;
    OwnerMountedWeapon(owner, &handle);
    call.ReturnWord(handle);
}

void VehicleNativeVehicleShowMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int show = call.Int(0);
    call.Return();
    // The bit means hidden, hence the inverted test: show 0 sets it and any other value clears it.
    // It works for a soldier riding the vehicle as well as for the vehicle's own script.
    if (GameEntity* weapon = OwnerMountedWeapon(owner, nullptr)) weapon->SetStateBit(eEntityNoRender, show == 0);
}

void VehicleNativeRideVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    GameEntity* rider = NativeOwnerEntity(owner);
    if (!rider) return;
    GodAsset* asset = NamedAsset(name);
    GameEntity* ridden = asset ? NamedEntity(asset) : nullptr;
    // Soldier and gimp differ only in the field that holds the handle. The entity ridden need not
    // be a vehicle: its handle is stored in any case, and only a vehicle is told that it is
    // ridden.
    if (SoldierEntity* s = AsSoldier(rider); s && ridden) {
        StoreEntityHandle(&s->m_attachEntity, ridden);
        if (VehicleEntity* v = AsVehicle(ridden)) v->SetRidden(1);
    } else if (GimpEntity* g = rider->AsGimpEntity(); g && ridden) {
        StoreEntityHandle(&g->m_parent, ridden);
        if (VehicleEntity* v = AsVehicle(ridden)) v->SetRidden(1);
    }
    // Depends only on the rider having AI data, not on the name resolving or on the rider's type.
    // StopRidingVehicle clears it and GetRidingVehicle reports it.
    if (AIData* ai = rider->GetAIController()) ai->m_ridingVehicle = 1;
}

void VehicleNativeStopRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    GameEntity* rider = NativeOwnerEntity(owner);
    if (!rider) return;
    // Cleared before the type checks, so it is reset even for a rider that is neither soldier nor
    // gimp or that holds no live handle.
    if (AIData* ai = rider->GetAIController()) ai->m_ridingVehicle = 0;
    SoldierEntity* s = AsSoldier(rider);
    GimpEntity* g = s ? nullptr : rider->AsGimpEntity();
    // Picks the same field RideVehicle wrote, so that both types share the release code below.
    EntityHandle* handle = s ? &s->m_attachEntity : g ? &g->m_parent : nullptr;
    if (!handle) return;
    if (GameEntity* ridden = EntityFromHandleValue(*handle)) {
        // The vehicle must be told before the handle is zeroed, as the handle is the rider's link
        // to it here.
        if (VehicleEntity* v = AsVehicle(ridden)) v->SetRidden(0);
        *handle = 0;
    }
}

// Attaches the owner to a named entity in one of two ways. With the third argument nonzero the
// owner's frame is hung under the target's frame; with 0 only the tag and the target's handle are
// recorded on a soldier or gimp.
void VehicleNativeAttachToEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const std::uint32_t tag = call.Word(1);
    const int parented = call.Int(2);
    GameEntity* t = NamedEntity(NamedAsset(name));
    if (!t) {
        // A name with no entity answers 1, the same as an accepted target, so the script cannot
        // tell the two apart by the result.
        call.ReturnInt(1);
        return;
    }
    int result = 1;
    // The result reflects only the target's kind. A target of none of these three kinds gives 0,
    // yet the attachment below is still tried.
    if (!t->AsAnimatedBGEntity() && !t->AsSimpleMechanicEntity() && !t->AsVehicleEntity()) result = 0;
    GameEntity* me = NativeOwnerEntity(owner);
    if (me && parented) {
        RwFrame* frame = me->GetRootFrame();
        RwFrame* parent = t->GetRootFrame();
        RpClump* clump = t->m_renderClump.Get();
        RwMatrix at, inverse, local;
        // All of this must hold before any frame is touched, so a failure leaves the owner where
        // it was. A frame cannot be hung under itself, hence frame != parent, and the order of the
        // tests fills at and inverse before they are multiplied.
        if (frame && parent && frame != parent && clump && AttachPointGetMatrix(clump, &at, tag, 0) &&
            RwMatrixInvert(&inverse, RwFrameGetLTM(parent))) {
            // Expresses the attach point relative to the parent, so that parent and local matrix
            // combined give the attach point again. Without rotation, a parent at x = 100 and a
            // point at x = 103 give a local x of 3.
            RwMatrixMultiply(&local, &at, &inverse);
            if (RwFrameGetParent(frame)) RwFrameRemoveChild(frame);
            // Replaces the old local matrix outright, as it was relative to a different parent or
            // to the world.
            RwFrameTransform(frame, &local, rwCOMBINEREPLACE);
            RwFrameAddChild(parent, frame);
        }
    } else if (SoldierEntity* s = AsSoldier(me)) {
        // No frame moves on this path: the flag, tag and handle are only recorded, and the same
        // m_attachEntity serves riding, so a handle stored by RideVehicle is overwritten.
        s->m_attached = 1;
        s->m_attachTag = tag;
        StoreEntityHandle(&s->m_attachEntity, t);
    } else if (GimpEntity* g = me ? me->AsGimpEntity() : nullptr) {
        g->m_attachedToParent = 1;
        g->m_parentTag = tag;
        StoreEntityHandle(&g->m_parent, t);
    }
    call.ReturnInt(result);
}

void VehicleNativeDetachFromEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    GameEntity* me = NativeOwnerEntity(owner);
    if (!me) return;
    // Undoes either kind of attachment without being told which was used: a frame with a parent is
    // unhooked here, and the recorded fields are cleared afterwards in any case.
    if (RwFrame* frame = me->GetRootFrame(); frame && RwFrameGetParent(frame)) {
        // It keeps its place in the world.
        RwMatrix world = *RwFrameGetLTM(frame);
        // The world matrix is copied by value first, because the frame's own matrix is recomputed
        // once it has no parent. Without a parent, local and world are the same, so writing the
        // copy back holds the position: a local x of 3 under a parent at 100 stays at 103 instead
        // of jumping to 3.
        RwFrameRemoveChild(frame);
        RwFrameTransform(frame, &world, rwCOMBINEREPLACE);
    }
    if (SoldierEntity* s = AsSoldier(me)) {
        s->m_attached = 0;
        s->m_attachTag = 0;
        // This also drops a handle stored by RideVehicle, but neither the vehicle's ridden state
        // nor the AI's riding flag is changed here.
        s->m_attachEntity = 0;
    } else if (GimpEntity* g = me->AsGimpEntity()) {
        g->m_attachedToParent = 0;
        g->m_parentTag = 0;
        g->m_parent = 0;
    }
}

void VehicleNativeSetCrewAttachPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int position = call.Int(0);
    call.Return();
    // Applies to soldiers only; a gimp or any other owner is left unchanged.
    if (SoldierEntity* s = AsSoldier(NativeOwnerEntity(owner))) s->m_crewAttachPosition = position;
}

void VehicleNativeVehicleIncrementRiderCount(ObjectHandle, const ScriptNativeRecord* record) {
    OnNamedVehicle(record, [](VehicleEntity& v) { v.IncrementRiderCount(); });
}

void VehicleNativeVehicleIncrementIncomingRiderCount(ObjectHandle, const ScriptNativeRecord* record) {
    OnNamedVehicle(record, [](VehicleEntity& v) { v.IncrementIncomingRiderCount(); });
}

void VehicleNativeVehicleDecrementRiderCount(ObjectHandle, const ScriptNativeRecord* record) {
    OnNamedVehicle(record, [](VehicleEntity& v) { v.DecrementRiderCount(); });
}

void VehicleNativeVehicleTriggerGetMyName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIObject* ai = NativeOwnerAIObject(owner);
    Trigger* trigger = ai ? ai->GetOwnerTrigger() : nullptr;
    // An owner without an AI object or a trigger yields a value-initialised name, so the result
    // cells are still written.
    const GodID name = trigger ? trigger->NameId() : GodID{};
    // Has to come before the results are written, since their cells are found by counting down
    // from the stack pointer as it stands after the return. With two results the first is at sp -
    // 2 and the second at sp - 1.
    call.Return();
    // The name's two words.
    ScriptCell* results = ScriptVM::sp - record->resultCount;
    // The count in the record decides how many words are written, so a declaration with fewer
    // results does not overwrite neighbouring cells.
    if (record->resultCount > 0) results[0] = name.first;
    if (record->resultCount > 1) results[1] = name.second;
}

// --- Crew counts, names and tank facts ---

void VehicleNativeVehicleDecrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    VehicleEntity* v = NamedVehicle(name);
    // When the name is bound to no vehicle, no message is posted either.
    if (!v) return;
    const ScriptCell arg = IntToCell(0);
    // The message goes to the calling script's own AI object, not to the vehicle, with the single
    // argument 0. An owner without an AI object skips it, but the count is still lowered.
    if (AIObject* ai = NativeOwnerAIObject(owner))
        tavimessman::PostMessage("SetIncoming", ai, nullptr, nullptr, &arg, 1, true, false);
    v->DecrementIncomingRiderCount();
}

void VehicleNativeNamedEntityExists(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    // Any bound entity counts, not only a vehicle.
    call.ReturnInt(NamedEntity(NamedAsset(name)) ? 1 : 0);
}

void VehicleNativeVehicleGetVehicleEntityHandle(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    GameEntity* e = NamedEntity(NamedAsset(name));
    // Accepts any named entity and returns its entity handle, the form that the natives taking a
    // handle argument resolve; 0 means none is bound.
    call.ReturnWord(e ? e->GetHandle() : 0);
}

void VehicleNativeGetRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    // Reports the flag itself, so it can be set while the rider's stored handle refers to nothing.
    call.ReturnInt(ai ? ai->m_ridingVehicle : 0);
}

void VehicleNativeGetTankHFOV(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = AsVehicle(EntityFromHandleValue(call.Word(0)));
    // Reads a field that only vehicles have, so a handle to any other entity gives 0.
    call.ReturnFloat(v ? v->m_hfovDegrees : 0.0f);
}

void VehicleNativeSetTankHFOV(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = EntityFromHandleValue(call.Word(0));
    const float degrees = call.Float(1);
    call.Return();
    // Goes through the general AI parameter call and so reaches any entity, whereas the getter
    // answers only for vehicles.
    if (e) e->SetAIParam(2, degrees);
}

void VehicleNativeGetPreferredAttackRange(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = EntityFromHandleValue(call.Word(0));
    call.ReturnFloat(e ? e->GetPreferredAttackRange() : 0.0f);
}

void VehicleNativeDontWaitForNoRenderToDeleteMe(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // One-way: the bit is only cleared here, and no native in this group sets it again.
    if (GameEntity* e = NativeOwnerEntity(owner)) e->ClearState(kEntityFlagWaitForNoRender);
}

void VehicleNativeRedSquareHax(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // A static value, so one script's call changes it for every maneuver and not just for its
    // owner.
    Maneuver::sm_redSquareHax = call.Int(0);
    call.Return();
}

void VehicleNativeBlockFacing(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int block = call.Int(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    // The soldier test comes first, so other entities are left alone even if they have AI data.
    AIData* ai = AsSoldier(e) ? e->GetAIController() : nullptr;
    if (!ai) return;
    // Only the lowest bit of the argument counts: 1 and 3 set the flag, 0 and 2 clear it.
    if (block & 1)
        ai->m_aiFlags |= kAIFlagBlockFacing;
    else
        ai->m_aiFlags &= ~kAIFlagBlockFacing;
}

// The script's owner is the gunner and the argument is the vehicle's entity handle, the reverse of
// the natives that act on the owner's vehicle.
void VehicleNativeAttachRingMountGunToGunner(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    VehicleEntity* v = AsVehicle(EntityFromHandleValue(call.Word(0)));
    call.Return();
    GameEntity* gunner = NativeOwnerEntity(owner);
    const RwV3d* gunnerAt = gunner ? gunner->GetForward() : nullptr;
    // A vehicle without the ring-mount bone has nothing to turn.
    if (!v || !gunnerAt || v->m_steeringWheelBone < 0) return;
    const RwMatrix* bones = v->GetBoneMatrices();
    // The bone index alone is not enough, as the matrices it indexes may be absent.
    if (!bones) return;
    // Passes the angle in degrees between the bone's facing, taken from its matrix, and the
    // gunner's forward; it is 0 when either points straight up or down.
    v->TurnSteeringWheel(VehicleNatives::RingMountAngle(*gunnerAt, bones[v->m_steeringWheelBone].at));
}

void VehicleNativeGetWeaponType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = AsSoldier(NativeOwnerEntity(owner));
    // An owner that is no soldier gives 0, which looks the same as a weapon whose defIndex is 0.
    call.ReturnInt(s ? s->m_weapon.defIndex : 0);
}

void VehicleNativeEnableVehicleCoverPoints(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The argument is an AI object handle, not an entity handle as in the HFOV natives, so it
    // needs this different lookup.
    VehicleEntity* v = AsVehicle(NativeEntityOfAIObject(call.Word(0)));
    const int on = call.Int(1);
    call.Return();
    if (v) v->EnableCoverPoints(on);
}
