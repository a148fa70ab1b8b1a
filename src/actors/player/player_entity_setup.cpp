// The player's setup steps beside the trigger's settings: its camera
// entity, body model, collision atomic, script object with its squad and AI
// registrations, and the weapon banks it streams.

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_set.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_object.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/banks/weapon_banks.h"
#include "world/entity/world_entity_support.h"

namespace {

// File-scope: the hooks src/game installs for every player.
PlayerEntityServices g_services;

constexpr const char* kPlayerScriptClass = "Scripts+ClassList+PlayerClass+Filename";

// Accepts null so that callers can hand it the result of GetAIObject() directly and test a single
// pointer for both a missing AI object and a missing state machine.
ScriptObject* StateMachineOf(AIObject* ai) { return ai ? ai->GetStateMachine() : nullptr; }

}  // namespace

PlayerEntityServices& GetPlayerEntityServices() { return g_services; }

// The member is a handle value, not a pointer, so the object is looked up again at every call.
AIObject* PlayerEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }

void PlayerEntity::CreateCamera() {
    // Calling this again is harmless: an existing camera is kept, and without an installed
    // createCamera hook the player simply has none.
    if (m_cameraEntity || !g_services.createCamera) return;
    m_cameraEntity = g_services.createCamera(this, RwV3d{0.0f, 10000.0f, 0.0f}, 60.0f);
    // The hook is not told m_fov, so the player's own field of view is applied here, once the hook
    // has returned a camera.
    if (m_cameraEntity) m_cameraEntity->SetFieldOfView(m_fov);
}

void PlayerEntity::ShakeCamera(float amplitude, float time, float decay) {
    if (m_cameraEntity) m_cameraEntity->Shake(amplitude, time, decay);
}

void PlayerEntity::BindModel() {
    PlayerTrigger* t = Trigger();
    if (!t || m_body.Get()) return;
    GodAsset* asset = GodAssetFind(t->m_modelId);
    // The type test must come before the cast, since the id may name an asset of another kind.
    if (!asset || asset->GetType() != GodClump::kType) return;
    RpClump* source = static_cast<GodClump*>(asset)->GetClump();
    // The player gets its own clone because the clump is about to be hung under this player's root
    // frame and posed; the asset's clump stays as it was.
    RpClump* clone = source ? RpClumpClone(source) : nullptr;
    if (!clone) return;
    m_body.Set(clone);
    m_body.SetOwner(this);
    // The view model plays on the body's hierarchy; its own interpolator
    // takes the animation's pose into the bones.
    if (RpHAnimHierarchy* hierarchy = ClumpGetAnimHierarchy(clone); hierarchy && m_anim) {
        AnimBindClumpHierarchy(clone, nullptr);
        m_anim->AttachHierarchy(hierarchy);
    }
    m_viewBonesPosed = 0;
    // Once parented, the body follows each move of the root frame without being placed separately.
    if (RwFrame* frame = GetRootFrame(); frame && RpClumpGetFrame(clone)) RwFrameAddChild(frame, RpClumpGetFrame(clone));
    SectionsPlaceClump(clone);
}

void PlayerEntity::CreateCollisionAtomic() {
    RwFrame* frame = GetRootFrame();
    if (!frame || m_collisionAtomic.Get()) return;
    RpAtomic* atomic = RpAtomicCreate();
    // The frame is only created when the atomic exists, so one null test on child covers both
    // failures, and the atomic is destroyed if only the frame failed.
    RwFrame* child = atomic ? RwFrameCreate() : nullptr;
    if (!child) {
        if (atomic) RpAtomicDestroy(atomic);
        return;
    }
    RpAtomicSetFrame(atomic, child);
    RwFrameAddChild(frame, child);
    AtomicSetCollisionFlags(atomic, 4);
    // The sphere sits on the child frame's origin, which adds no offset to the root frame, and
    // m_halfHeight is its radius. With a half height of 90 it reaches 90 units from the player's
    // origin in every direction.
    const RwSphere sphere{RwV3d{0.0f, 0.0f, 0.0f}, m_halfHeight};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    m_collisionAtomic.Set(atomic);
    m_collisionAtomic.SetOwner(this);
    SectionsPlaceAtomic(atomic);
}

void PlayerEntity::BindScriptObject() {
    if (m_aiObject) return;
    GodAsset* script = GodAssetFindByName(kPlayerScriptClass);
    // A missing script asset does not stop the setup: an empty id is passed on instead, and the
    // squad step below still runs.
    m_aiObject = CreateEntityAIObject(this, script ? script->id : GodID{}, GodID{});
    Squad::AssignEntity(this);
    if (ScriptObject* sm = StateMachineOf(GetAIObject())) {
        // Both registrations are keyed by the state machine pointer, so ReleaseScriptObject has to
        // undo them while that pointer can still be reached.
        AIDistanceChecks::Register(sm, 6, 0, 0, nullptr, -1, -1, 0.0f, 1e37f);
        AIVision::Register(sm, 2, nullptr);
    }
}

void PlayerEntity::ReleaseScriptObject() {
    if (!m_aiObject) return;
    // The state machine is found through the AI object, so unregistering has to come before the
    // object is destroyed.
    if (ScriptObject* sm = StateMachineOf(GetAIObject())) {
        AIDistanceChecks::Unregister(sm);
        AIVision::Unregister(sm);
    }
    DestroyEntityAIObject(&m_aiObject);
}

namespace {

// The trigger's player asset, when it names one that stands for something.
GodNamedObject* PlayerAsset(PlayerTrigger* t) {
    GodAsset* asset = t ? GodAssetFind(t->m_playerObjectId) : nullptr;
    if (!asset || (asset->GetType() != GodNamedObject::kType && asset->GetType() != GodSet::kType)) return nullptr;
    return static_cast<GodNamedObject*>(asset);
}

}  // namespace

void PlayerEntity::BindPlayerAsset(bool bind) {
    GodNamedObject* named = PlayerAsset(Trigger());
    if (!named) return;
    if (bind) {
        named->target = GetHandle();
        named->flags = kPlayerAssetFlags;
    } else {
        // Unbinding clears the target only; the flags written at binding stay.
        named->target = 0;
    }
}

// Finds a streaming slot that holds neither carried weapon's bank. If those banks sit in slots 0
// and 2, the result is 1. Two weapons can take at most two of the three slots, so the search finds
// a free one.
int PlayerEntity::GetFreeWeaponSlot() const {
    bool taken[3] = {};
    for (int i = 0; i < 2; ++i) {
        const PlayerWeaponDef* d = m_carried[i] >= 0 ? GetPlayerWeaponDef(m_carried[i]) : nullptr;
        // A weapon of no bank holds no slot (an empty slot's bank reads -1 too).
        const int slot = d && d->weaponBank >= 0 ? WeaponBanks::FindSlotOfBank(d->weaponBank) : -1;
        if (slot >= 0 && slot < 3) taken[slot] = true;
    }
    for (int slot = 0; slot < 3; ++slot)
        if (!taken[slot]) return slot;
    return 2;
}

bool PlayerEntity::IsWeaponStreamed(int type) const {
    const PlayerWeaponDef* d = GetPlayerWeaponDef(type);
    return d && d->weaponBank >= 0 && WeaponBanks::FindSlotOfBank(d->weaponBank) >= 0;
}

// Returns 0 when streaming is off or the weapon has no bank, -1 when its bank already sits in a
// slot, and 1 when it is already requested. Otherwise it returns the answer of RequestLoad.
int PlayerEntity::RequestWeaponStream(int type) {
    if (!m_canStream) return 0;
    const PlayerWeaponDef* d = GetPlayerWeaponDef(type);
    if (!d || d->weaponBank < 0) return 0;
    if (WeaponBanks::FindSlotOfBank(d->weaponBank) >= 0) return -1;
    if (WeaponBanks::IsRequested(d->weaponBank)) return 1;
    const int slot = m_streamSlot;
    const WeaponBankSlot* held = WeaponBanks::Slot(slot);
    // Read before the request, because afterwards the slot may no longer tell which bank it held.
    const int previous = held ? held->loaded : -1;
    const int asked = WeaponBanks::RequestLoad(slot, d->weaponBank);
    // The weapons whose models lived in the bank given up let them go.
    if (asked && previous >= 0 && previous != d->weaponBank) {
        // Weapons are matched by bank, not by type, because several may share the one being
        // replaced. A refused request leaves their models alone.
        for (PlayerWeapon* w : m_weapons)
            if (w && w->def && w->def->weaponBank == previous) w->UnloadModel();
    }
    return asked;
}

void PlayerEntity::SetVehicleInProximity(PlayerVehicleTrigger* trigger) {
    // Null clears the remembered trigger, while a trigger that the player cannot use leaves the
    // earlier one in place.
    if (!trigger || trigger->CanUse(this)) m_vehicleTrigger = trigger;
}
