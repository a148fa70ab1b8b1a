/*
 * Works out the soldiers' grenade throws, firing steps, empty clips and aim blend. A grenade event
 * leads to ThrowGrenadeAtTarget, which takes a point from ChooseGrenadeAim, sweeps towards two
 * arcs and lets ChooseGrenadeArcs turn the hits into arc values. FireStep and EmptyClip work on
 * the weapon's counters and post events to its holder. FiveWayBlend keeps its plays, directions
 * and weights in the soldier between calls, reading the animation keys once and the aim point on
 * every later step.
 */
#include "singleplayer/soldiers/soldier_forms.h"

#include "actors/defs/npc_weapon_defs.h"
#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "core/math_routines.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/world_entity_support.h"

#include <cmath>
#include <cstring>

namespace SinglePlayer {

namespace {

using namespace rwmath;

constexpr int kThrowEvent = 0;
constexpr int kPrepareEvent = 1;
constexpr std::int32_t kHandBoneHigh = 155;
constexpr std::int32_t kHandBoneLow = 255;

// Share of the way from the soldier to the target at which the grenade is aimed, before the
// skill's scatter is added. A target more than kHeightBand above gets kFactorAbove instead.
constexpr float kFactor = 0.8f;
constexpr float kFactorAbove = 0.9f;
constexpr float kHeightBand = 200.0f;
constexpr float kPlayerHeightOffset = 120.0f;
constexpr float kFallbackDistance = 1100.0f;
constexpr float kRange = 3000.0f;
// The sweeps: a quarter of the way along the steep arc (its rise per unit
// across), and half as far again along the flat one.
constexpr float kSweepAcross = 0.25f;
constexpr float kSteepRise = 1.1975f;
constexpr float kFlatRise = 0.364f;
constexpr float kFlatScale = 1.5f;

constexpr int kBlendAnimations = 5;
constexpr int kKeyAimOrigin = 5;
constexpr int kKeyAimDirection = 6;

float AsFloat(std::uint32_t bits) {
    // The event data are integer words that hold float bits. Copying the bytes keeps the value,
    // where a cast would convert the number.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

RwV3d KeyVector(const AnimEvent& e) { return RwV3d{AsFloat(e.data[0]), AsFloat(e.data[1]), AsFloat(e.data[2])}; }

// The hand: the grenade model's place, else the head.
RwV3d HandPosition(SoldierEntity& s) {
    if (RpClump* c = s.m_grenade.model.Get())
        if (RwFrame* f = RpClumpGetFrame(c)) return RwFrameGetLTM(f)->pos;
    RwV3d head;
    s.GetHeadPosition(&head);
    return head;
}

// The frame that looks along K: at = K, up = +y, right = up x at, none of
// them normalised.
RwMatrix CentreFrame(const RwV3d& k) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.at = k;
    m.up = RwV3d{0.0f, 1.0f, 0.0f};
    // For K = (0, 0, 1) this gives (1, 0, 0). In general it is (K.z, 0, -K.x), which vanishes for
    // a vertical K and leaves a matrix without an inverse, so TakeBlendAnimations refuses such a
    // K.
    m.right = Cross(m.up, k);
    m.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrixOptimize(&m, nullptr);
    return m;
}

void SwitchOff(SoldierEntity& s) { s.EnableFiveWayBlend(0); }

// The five plays of the newest layer and their keys; false switches off.
bool TakeBlendAnimations(SoldierEntity& s, AnimObject& anim) {
    // Each handle found is the starting point for the next lookup, so the five come out in the
    // layer's own order, with the centre first. A false return can leave the soldier's arrays
    // partly written, and the caller has to switch the blend off.
    PlayHandle after = 0;
    for (std::int32_t& play : s.m_blendAPlays) {
        play = anim.GetLayerPlayHandle(0, after);
        if (play == kNoPlayHandle) return false;
        after = play;
    }
    const AnimEvent* origin = anim.FindEvent(s.m_blendAPlays[0], kKeyAimOrigin, 0.0f);
    if (!origin) return false;
    s.m_aimOrigin = KeyVector(*origin);
    const bool mirrored = (anim.m_flags & 4u) != 0;
    for (int i = 0; i < kBlendAnimations; ++i) {
        const AnimEvent* e = anim.FindEvent(s.m_blendAPlays[i], kKeyAimDirection, 0.0f);
        if (!e) return false;
        s.m_blendADirections[i] = KeyVector(*e);
        // Mirroring has to happen before the centre frame is built, since that frame is made from
        // the first of these directions.
        if (mirrored) s.m_blendADirections[i].x = -s.m_blendADirections[i].x;
    }
    // A centre along the vertical has no frame to look along it.
    const RwV3d& k = s.m_blendADirections[0];
    if (k.x == 0.0f && k.z == 0.0f) return false;
    const RwMatrix frame = CentreFrame(k);
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &frame);
    // The four corners are moved into the centre's space and scaled to depth 1: (2, 1, 4) becomes
    // (0.5, 0.25, 1). Entry 0 is left out and stays in the keys' space, because FiveWayBlend
    // builds the same frame from it again.
    for (int i = 1; i < kBlendAnimations; ++i) {
        RwV3d c;
        TransformPoint(&c, &s.m_blendADirections[i], &inverse);
        if (c.z == 0.0f) return false;
        s.m_blendADirections[i] = RwV3d{c.x / c.z, c.y / c.z, 1.0f};
    }
    return true;
}

bool AimPoint(SoldierEntity& s, RwV3d* out) {
    // A mounted gun goes before the soldier's own weapon. If its handle finds no such gun, the own
    // weapon is used, and without one equipped the result is false and the point is not written.
    GameEntity* mounted = s.m_onMountedWeapon ? EntityFromHandle(&s.m_mountedWeapon) : nullptr;
    if (MountedWeaponEntity* gun = mounted ? mounted->AsMountedWeaponEntity() : nullptr) {
        gun->GetMuzzlePosition(out);
        return true;
    }
    if (!s.m_weapon.equipped) return false;
    s.m_weapon.GetAimPoint(out);
    return true;
}

}  // namespace

int GrenadeEvent(SoldierEntity& soldier, const std::uint32_t* data) {
    if (data[0] == kThrowEvent) {
        ThrowGrenadeAtTarget(soldier);
    } else if (data[0] == kPrepareEvent) {
        soldier.PrepareGrenade();
        soldier.m_grenadeHandBone = data[1] == 1 ? kHandBoneHigh : kHandBoneLow;
    }
    return 1;
}

GrenadeSkill GrenadeSkillOf(int skill) {
    if (skill == 0) return GrenadeSkill{12.0f, 0.3f};
    if (skill == 2) return GrenadeSkill{2.0f, 0.1f};
    return GrenadeSkill{6.0f, 0.2f};
}

GrenadeArcs ChooseGrenadeArcs(bool steepHit, bool flatHit, bool forcedPoint, bool memoryPoint) {
    // A forced point is settled first because its throw makes no sweeps, so both hit flags are
    // false without meaning anything.
    if (forcedPoint) return GrenadeArcs{10, 30};
    if (steepHit && flatHit) return GrenadeArcs{45, 50};
    if (memoryPoint && !steepHit && !flatHit) return GrenadeArcs{10, 30};
    // Steep hit alone gives {10, 30}, flat hit alone {50, 50}, and no hit {10, 50}. A memory point
    // changes only the case without hits.
    return GrenadeArcs{flatHit ? 50 : 10, steepHit ? 30 : 50};
}

GrenadeAim ChooseGrenadeAim(SoldierEntity& s) {
    GrenadeAim aim;
    const RwV3d* at = s.GetPosition();
    const RwV3d self = at ? *at : RwV3d{0.0f, 0.0f, 0.0f};
    if (s.m_throwPointSet) {
        aim.point = s.m_throwPoint;
        aim.forced = true;
        return aim;
    }
    GameEntity* target = s.m_ai.GetTarget();
    const TargetRecord* record = target ? s.m_ai.GetTargetRecord(target) : nullptr;
    // Without a target or a record of it, the throw goes straight ahead with no lob and no
    // scatter.
    if (!record) {
        const RwV3d* forward = s.GetForward();
        aim.point = self + (forward ? *forward : RwV3d{0.0f, 0.0f, 1.0f}) * kFallbackDistance;
        return aim;
    }
    aim.point = record->lastKnownPos;
    float factor = kFactor;
    const AIData* theirs = target->GetAIController();
    RwV3d hint;
    if (theirs && AIData::FindMemoryPoint(*theirs, &s, &hint)) {
        // A memory point is used exactly as found: the height rules here and the scaling below are
        // both skipped.
        aim.point = hint;
        aim.memoryPoint = true;
    } else {
        // The player's point is lowered before the height test. From a soldier at height 0, a
        // player recorded at 310 counts as 190, inside the band of 200, and the factor stays 0.8.
        if (target->AsPlayerEntity()) aim.point.y -= kPlayerHeightOffset;
        if (aim.point.y > self.y + kHeightBand) factor = kFactorAbove;
        if (aim.point.y < self.y - kHeightBand) factor = kFactor;
    }
    const SoldierTrigger* trigger = s.CreatingTrigger();
    const GrenadeSkill skill = GrenadeSkillOf(trigger ? trigger->GrenadeMode() : 1);
    if (record->sightBits & 1u) aim.lob = skill.lob;
    if (!aim.memoryPoint) {
        // The random number is spread over -1 to 1 and scaled by the skill. With scatter 0.2 the
        // factor lies between 0.6 and 1.0, so a target 1000 away is aimed at between 600 and 1000,
        // along the line from the soldier.
        factor += (SoldierEntity::Random01Float() * 2.0f - 1.0f) * skill.scatter;
        aim.point = self + (aim.point - self) * factor;
    }
    return aim;
}

void ThrowGrenadeAtTarget(SoldierEntity& s) {
    // Covers a throw event that arrives with no grenade out. It has to come before the hand is
    // looked up, as the hand's place is taken from the grenade's model.
    if (!s.m_grenade.inWorld) s.PrepareGrenade();
    if (!s.GetPosition()) return;
    const GrenadeAim aim = ChooseGrenadeAim(s);
    bool steepHit = false, flatHit = false;
    if (!aim.forced) {
        const RwV3d hand = HandPosition(s);
        const RwV3d across{(aim.point.x - hand.x) * kSweepAcross, 0.0f, (aim.point.z - hand.z) * kSweepAcross};
        // For an aim point 1000 away level with the ground, the steep sweep ends 250 across and
        // about 299 up, and the flat one 375 across and 136.5 up. Each is a straight sweep to one
        // point, not a trace of the whole arc.
        const float rise = std::sqrt(across.x * across.x + across.z * across.z) * kSteepRise;
        const RwV3d steep = hand + across + RwV3d{0.0f, rise, 0.0f};
        const RwV3d flat = hand + across * kFlatScale + RwV3d{0.0f, rise * (kFlatRise / kSteepRise) * kFlatScale, 0.0f};
        GameEntity* target = s.m_ai.GetTarget();
        steepHit = GameEntity::MovingSphereTest(&s, &hand, &steep, target, nullptr, 0) != 0;
        flatHit = GameEntity::MovingSphereTest(&s, &hand, &flat, target, nullptr, 0) != 0;
    }
    const GrenadeArcs arcs = ChooseGrenadeArcs(steepHit, flatHit, aim.forced, aim.memoryPoint);
    s.ThrowGrenade(aim.point, arcs.low, arcs.high, kRange, aim.forced ? 0.0f : aim.lob);
}

void FireStep(NPCWeapon& w, float t) {
    const NPCWeaponDef* d = w.Def();
    if (!d) return;
    w.shotTimer -= t;
    GameEntity* holder = w.Holder();
    if (d->automatic) {
        // Returning here also leaves fireRequested as it was, since the line that clears it is at
        // the end.
        if (w.shotTimer > 0.0f) return;
        if (w.shotsLeft > 0) {
            if (w.fireAtNoTarget) {
                // The shot costs nothing.
                w.shotMarker = 3;
                ++w.rounds;
            }
            // A shot counts against the burst only when Fire reports success with 0 or more; a
            // failed one leaves shotsLeft for the next step.
            if (w.Fire(nullptr) >= 0) --w.shotsLeft;
        }
        if (w.shotsLeft <= 0) w.UpdateBursts(1);
    } else if (w.shotTimer <= 0.0f && w.fireRequested && w.Fire(nullptr) >= 0) {
        if (--w.shotsLeft <= 0) {
            w.UpdateBursts(1);
        } else {
            if (holder) {
                // The timer counts sixtieths of a second, so 30 is reported as 0.5. It must be
                // read before it is zeroed below.
                const std::uint32_t seconds = FloatArgument(w.shotTimer / 60.0f);
                PostToEntity(holder, "SingleShotFinished", &seconds, 1);
            }
            w.shotTimer = 0.0f;
            w.firing = 0;
            if (holder) holder->SetFiring(0);
        }
    }
    w.fireRequested = 0;
}

bool EmptyClip(NPCWeapon& w) {
    if (w.rounds > 0 || w.unlimitedAmmo) return false;
    GameEntity* holder = w.Holder();
    // Only a holder with an AI object is told, but the reload and the stop happen for any weapon.
    if (holder && holder->GetAIObject()) PostToEntity(holder, "OutOfAmmo", nullptr, 0);
    w.Reload();
    w.firing = 0;
    if (holder) holder->SetFiring(0);
    // Comes after firing is cleared, so the sound is updated from the stopped state.
    w.UpdateFireSound();
    return true;
}

void FiveWayBlend(SoldierEntity& s) {
    AnimObject* anim = s.m_anim;
    if (!anim || s.m_blendALayer < 0) return;
    std::int32_t* plays = s.m_blendAPlays;
    const int newest = anim->NewestLayer();
    if (plays[0] != kNoPlayHandle) {
        // The handle's low byte is its slot number. The plays are lost if that slot is out of
        // range, now holds another handle, or belongs to a layer that is no longer the newest.
        const int index = static_cast<int>(static_cast<std::uint32_t>(plays[0]) & 0xFF);
        const bool lost = index >= anim->SlotCount() || anim->Slot(index).handle != plays[0] ||
                          anim->Slot(index).layer != newest;
        if (lost) {
            SwitchOff(s);
            for (float& w : s.m_blendAWeights) w = 0.0f;
            return;
        }
    }
    if (newest < 0 || (anim->Layer(newest).flags & kAnimLayerSlotMask) != kBlendAnimations) {
        s.m_blendFlags &= ~1u;
        return;
    }
    // The keys are read only when no plays are held; later steps reuse the stored directions.
    if (plays[0] == kNoPlayHandle && !TakeBlendAnimations(s, *anim)) {
        SwitchOff(s);
        return;
    }
    const RwV3d& k = s.m_blendADirections[0];
    const RwMatrix frame = CentreFrame(k);
    RwMatrix w;
    if (const RwMatrix* ltm = s.GetRootLTM())
        w = *ltm;
    else
        RwMatrixSetIdentity(&w);
    // Builds the matrix from the centre's space to the world: root, then aim origin, then centre
    // frame. Its inverse v brings the aim point into the space where the corners were stored.
    RwMatrixTranslate(&w, &s.m_aimOrigin, rwCOMBINEPRECONCAT);
    RwMatrixTransform(&w, &frame, rwCOMBINEPRECONCAT);
    RwMatrix v;
    RwMatrixInvert(&v, &w);
    RwV3d p;
    if (!AimPoint(s, &p)) return;
    s.m_headLookPoint = p;
    RwV3d o;
    TransformPoint(&o, &w.pos, &v);
    TransformPoint(&p, &p, &v);
    RwV3d d = k;
    // Scales the aim point to depth 1 like the corners. A point level with the origin or behind it
    // leaves d at the centre key, and a d.z of 0 ends the step before the divisions below.
    if (p.z > 0.0f) d = RwV3d{o.x + (p.x - o.x) / p.z, o.y + (p.y - o.y) / p.z, 1.0f};
    if (d.z == 0.0f) return;
    const RwV3d* corners = &s.m_blendADirections[1];
    const int q = SoldierEntity::FiveWayQuadrant(corners, d);
    // Picks the two corners around the direction: quadrant 0 lies between corners 4 and 1,
    // quadrant 1 between 1 and 2, quadrant 3 between 3 and 4. The quadrant must stay within 0 to
    // 3, or second would run past the five directions.
    const int first = q == 0 ? 4 : q;
    const int second = q == 0 ? 1 : q + 1;
    const RwV3d centre{0.0f, 0.0f, 0.0f};
    const RwV3d a{std::atan(s.m_blendADirections[first].x), std::atan(s.m_blendADirections[first].y), 0.0f};
    const RwV3d b{std::atan(s.m_blendADirections[second].x), std::atan(s.m_blendADirections[second].y), 0.0f};
    // Slopes are turned into angles, so the weights vary evenly with the angle turned: a slope of
    // 1 counts as about 0.785 radians.
    const RwV3d at{std::atan(d.x / d.z), std::atan(d.y / d.z), 0.0f};
    float bary[3];
    // If the triangle gives no answer, the weights of the last step stay and are applied again.
    if (TriangleBarycentric(&centre, &a, &b, &at, bary)) {
        for (float& weight : s.m_blendAWeights) weight = 0.0f;
        // A direction outside the triangle gives negative shares, which are cut to 0.
        s.m_blendAWeights[0] = std::fmax(bary[0], 0.0f);
        s.m_blendAWeights[first] = std::fmax(bary[1], 0.0f);
        s.m_blendAWeights[second] = std::fmax(bary[2], 0.0f);
    }
    SoldierEntity::ApplyFiveWayWeights(anim, plays, s.m_blendAWeights, 1.0f);
}

}  // namespace SinglePlayer
