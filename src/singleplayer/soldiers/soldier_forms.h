#pragma once
// The campaign's forms of the soldiers' steps: grenades thrown on an
// animation event at a point worked out at that moment, single shots and
// bursts counted and reported to the soldier's script, empty clips reported
// and reloaded, and the aim blend worked out from the weapon's aim point.

#include "platform/rw/rw_types.h"

#include <cstdint>

class NPCWeapon;
class SoldierEntity;

namespace SinglePlayer {

// Event 1900: value 0 throws at the target; value 1 takes the grenade in
// hand, on bone 155 when the second value is 1, else on 255.
int GrenadeEvent(SoldierEntity& soldier, const std::uint32_t* data);

// The throw of the grenade skill (the soldier trigger's grenade mode): the
// lob (the throw's yaw scatter) and the scatter of the distance.
struct GrenadeSkill {
    float lob;
    float scatter;
};
GrenadeSkill GrenadeSkillOf(int skill);

// The two arc values of a throw from its two sweeps (the steep arc's and
// the flat one's), with a forced point or a memory point.
struct GrenadeArcs {
    int low;
    int high;
};
GrenadeArcs ChooseGrenadeArcs(bool steepHit, bool flatHit, bool forcedPoint, bool memoryPoint);

// Where the grenade goes: the forced point, a memory point of the target,
// the target's last known place scattered by the skill, or 1100 ahead;
// the lob when the target record's bit 0 is set.
struct GrenadeAim {
    RwV3d point{0.0f, 0.0f, 0.0f};
    float lob = 0.0f;
    bool forced = false;
    bool memoryPoint = false;
};
GrenadeAim ChooseGrenadeAim(SoldierEntity& soldier);
// The aim, then the two sweeps from the hand choose the arcs, and the
// soldier throws.
void ThrowGrenadeAtTarget(SoldierEntity& soldier);

// The weapon's firing step: shots counted off the burst, a single shot's
// end reported ("SingleShotFinished" with the seconds until the next).
void FireStep(NPCWeapon& weapon, float frameTime);
// An empty clip without infinite ammunition: "OutOfAmmo" to the holder's
// script, a reload and the firing stopped; true then.
bool EmptyClip(NPCWeapon& weapon);

// The main five-way blend: off unless its layer holds exactly its five
// animations with their aim keys; the aim direction from the weapon's aim
// point in the centre direction's space, the weights set at once.
void FiveWayBlend(SoldierEntity& soldier);

}  // namespace SinglePlayer
