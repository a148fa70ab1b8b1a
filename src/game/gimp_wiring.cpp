/*
 * Gives the puppet triggers and script natives their way into GimpEntity through tables of
 * callbacks. The trigger and puppet native tables are built here whole; the shared script table is
 * fetched, extended and stored back, so entries set by others survive. Most callbacks are thin,
 * with the choices lying in the default path, the go flags and the faces.
 */
#include "game/gimp_wiring.h"

#include "actors/character_faces.h"
#include "actors/gimp_entity.h"
#include "actors/npc_weapon_defs.h"
#include "levelobjects/gimp_trigger.h"
#include "levelobjects/spline_path.h"
#include "script/natives/gimp_native_services.h"
#include "script/natives/native_services.h"

namespace {

// The two bits a script may change through setGoFlags.
constexpr int kGoFlags = GimpEntity::kSplineGoodToGo | GimpEntity::kFaceGoto;

}  // namespace

void InstallGimpWiring() {
    GimpTriggerServices triggers;
    triggers.createGimp = [](GimpTrigger* t) -> GameEntity* { return GimpEntity::CreateFromTrigger(t); };
    triggers.weaponDefIndex = FindNPCWeaponDefById;
    triggers.requestWeaponAssets = [](int index) {
        if (const NPCWeaponDef* def = GetNPCWeaponDef(index)) def->RequestAssets();
    };
    SetGimpTriggerServices(triggers);

    // The script's vector is the point the puppet is blown away from.
    ScriptNativeServices natives = GetScriptNativeServices();
    natives.gimpSendFlying = [](GimpEntity* gimp, const RwV3d* point, float power) {
        if (point) gimp->SendFlying(*point, power);
    };
    natives.gimpSetupGotoPoint = [](GimpEntity* gimp, const RwV3d* point) {
        if (point) gimp->SetupGotoPoint(*point);
    };
    SetScriptNativeServices(natives);

    GimpNativeServices gimps;
    gimps.setSplinePath = [](GimpEntity* gimp, SplinePath* path) { gimp->SetSplinePath(path); };
    // The path named by the trigger that made the puppet, or null when it has no such trigger or
    // the trigger names no path.
    gimps.defaultSplinePath = [](GimpEntity* gimp) -> SplinePath* {
        GimpTrigger* t = gimp->CreatingTrigger();
        return t && !t->SplinePathId().IsNone() ? SplinePath::FromNamedObject(t->SplinePathId()) : nullptr;
    };
    gimps.setSplineEnd = [](GimpEntity* gimp, float end) { gimp->m_splineEnd = end; };
    gimps.splineOffset = [](GimpEntity* gimp) { return &gimp->m_splineMatrix; };
    gimps.setGoFlags = [](GimpEntity* gimp, int flags) {
        // Replaces the two go bits and keeps the rest: flags of 0 clears both, and bits outside
        // kGoFlags are ignored.
        gimp->m_splineFlags = (gimp->m_splineFlags & ~kGoFlags) | (flags & kGoFlags);
    };
    // The script's weapon number is the skip word: weapon 0 is the one held.
    gimps.enableWeaponRender = [](GimpEntity* gimp, int weapon, int on) { gimp->EnableWeaponRender(weapon, on); };
    gimps.playFace = [](GimpEntity* gimp, std::uint32_t anim) {
        // The face state changes only if the face really started, so a refused animation leaves
        // the current state in place.
        if (CharacterFaces::PlayFace(gimp->m_headAnim, anim, CharacterFaces::kReactionBlend))
            gimp->m_faceState = CharacterFaces::kScriptedFaceState;
    };
    SetGimpNativeServices(gimps);
}
