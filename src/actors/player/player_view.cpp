// The first-person view: the head's pose each frame (the hit kick's spring,
// the walking head bob and dip, the weapon's view kick and the zoomed
// sway), the head and weapon bones posed over the body's animation, the
// camera entity placed at the head bone, the view weapon's bob, and the
// view weapon drawn by the frame renderer after the world.
//
// The player's frame sits at the eye, and the body hangs from it: its
// skeleton's root sits the head bone's height below the eye, so that the
// head bone, that far above it, carries the camera at the eye. The bones
// are posed in the post-update, after the move and after the animation
// has written its pose, so neither undoes the other.

#include "actors/player/player_entity.h"
#include "actors/player/player_variants.h"

#include "actors/defs/damage_variants.h"
#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_v3d_ops.h"
#include "render/entity_lighting.h"
#include "world/banks/model_helpers.h"

#include <algorithm>
#include <cmath>
#include <random>

RwV3d SmoothStepLerpVec3(const RwV3d& a, const RwV3d& b, float t) {
    return RwV3d{SmoothStepLerp(a.x, b.x, t), SmoothStepLerp(a.y, b.y, t), SmoothStepLerp(a.z, b.z, t)};
}

using namespace rwmath;

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

bool ScopedType(int type) { return type == 0 || type == 13 || type == 17 || type == 18; }

// A uniform value in -a..a.
float Uniform(float a) {
    // File-scope: one seeded sequence for every view, so that a run replays.
    static std::minstd_rand source(0x5EED);
    const float unit = static_cast<float>(source() - std::minstd_rand::min()) /
                       static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
    return (unit * 2.0f - 1.0f) * a;
}

struct ViewDraw {
    RwCamera* camera;
    GameEntity* lit;  // whose light zones light it
    int type;
    bool zoomedSteady;
    bool zoomed;
    int index;
};

RpAtomic* DrawViewAtomic(RpAtomic* atomic, void* data) {
    auto* d = static_cast<ViewDraw*>(data);
    const int index = d->index++;
    // A scoped weapon's first atomic is its unzoomed model, its second the
    // scope's view.
    if (d->type >= 0 && ScopedType(d->type)) {
        if (index == 0 && d->zoomed) return atomic;
        if (index == 1 && !d->zoomedSteady) return atomic;
    }
    // Once a rendered frame, however many passes ask.
    const RwUInt32 renderFrame = RwEngineGetRenderFrame();
    if (RpAtomicGetRenderFrame(atomic) == renderFrame) return atomic;
    RpAtomicSetRenderFrame(atomic, renderFrame);
    if (RpAtomicGetFrame(atomic) && d->camera) {
        const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic);
        if (sphere && RwCameraFrustumTestSphere(d->camera, sphere) == rwSPHEREOUTSIDE) return atomic;
    }
    RenderEntityAtomic(atomic, d->lit, nullptr);
    RpAtomicRender(atomic);
    return atomic;
}

// The drum turns by its angle on the node it sits on.
void TurnDrum(RpClump* model, const PlayerWeapon& w) {
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(model);
    const int drum = w.drumBones[0], parent = w.drumBones[1];
    if (!h || !h->pMatrixArray || drum < 0 || parent < 0 || drum >= h->numNodes || parent >= h->numNodes) return;
    RwMatrix* m = h->pMatrixArray;
    RwMatrix inverse, local;
    RwMatrixInvert(&inverse, &m[parent]);
    RwMatrixMultiply(&local, &m[drum], &inverse);
    const RwV3d at = local.pos;
    const RwV3d up{0.0f, 1.0f, 0.0f};
    RwMatrixRotate(&local, &up, w.drumAngle, rwCOMBINEPOSTCONCAT);
    local.pos = at;
    RwMatrixMultiply(&m[drum], &local, &m[parent]);
}

// The walk's scratch: one pose at a time, on the main thread.
// File-scope: scratch of the one pose walk that runs at a time, too big to live in every player.
RwMatrix g_stored[rpHANIMMAXNODES];
RwMatrix g_posed[rpHANIMMAXNODES];
int g_parent[rpHANIMMAXNODES];

// Each node's parent by the hierarchy's push and pop flags (-1 for the
// hierarchy's frame), as the animation walks them.
void FindParents(const RpHAnimHierarchy* h) {
    int stack[rpHANIMMAXNODES];
    int depth = 0, parent = -1;
    for (int i = 0; i < h->numNodes; ++i) {
        g_parent[i] = parent;
        const int flags = h->pNodeInfo[i].flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX);
        if (flags == rpHANIMPOPPARENTMATRIX) {
            parent = depth > 0 ? stack[--depth] : -1;
        } else if (flags == rpHANIMPUSHPARENTMATRIX) {
            if (depth < rpHANIMMAXNODES) stack[depth++] = parent;
            parent = i;
        } else if (flags == 0) {
            parent = i;
        }
    }
}

// A node's matrix relative to its parent's.
RwMatrix LocalOf(int node) {
    const int p = g_parent[node];
    if (p < 0) return g_stored[node];
    RwMatrix inverse, local;
    RwMatrixInvert(&inverse, &g_stored[p]);
    RwMatrixMultiply(&local, &g_stored[node], &inverse);
    return local;
}

// The turn of the look-up angle, as the view matrix makes it.
RwMatrix PitchTurn(float degrees) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    m.up = RwV3d{0.0f, c, -s};
    m.at = RwV3d{0.0f, s, c};
    return m;
}

// A rotation of Euler angles in degrees, x first.
RwMatrix EulerTurn(const RwV3d& degrees) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    RwMatrixRotate(&m, &x, degrees.x, rwCOMBINEPOSTCONCAT);
    RwMatrixRotate(&m, &y, degrees.y, rwCOMBINEPOSTCONCAT);
    RwMatrixRotate(&m, &z, degrees.z, rwCOMBINEPOSTCONCAT);
    return m;
}

// The rotation of a turn put before a bone's own, its position kept.
RwMatrix TurnedBone(const RwMatrix& turn, const RwMatrix& bone) {
    RwMatrix out;
    RwMatrixMultiply(&out, &turn, &bone);
    out.pos = bone.pos;
    return out;
}

}  // namespace

void PlayerEntity::PoseViewBones(bool animated) {
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(m_body.Get());
    if (!h || !h->pMatrixArray || !h->pNodeInfo || h->numNodes <= kHeadBone || h->numNodes > rpHANIMMAXNODES) {
        m_viewBonesPosed = 0;
        return;
    }
    const int n = h->numNodes;
    RwMatrix frame;
    RwMatrixSetIdentity(&frame);
    if (h->parentFrame) frame = *RwFrameGetLTM(h->parentFrame);
    const bool localSpace = (h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) != 0;
    // Everything in the hierarchy's own space; world matrices the animation
    // did not write this frame still stand where the last pose put them.
    RwMatrix toSpace;
    RwMatrixInvert(&toSpace, animated || !m_viewBonesPosed ? &frame : &m_poseBasis);
    for (int i = 0; i < n; ++i) {
        if (localSpace) g_stored[i] = h->pMatrixArray[i];
        else RwMatrixMultiply(&g_stored[i], &h->pMatrixArray[i], &toSpace);
    }
    FindParents(h);
    // The two bones' own locals are the animation's, not last frame's pose.
    if (animated || !m_viewBonesPosed) {
        m_boneRest[0] = LocalOf(kHeadBone);
        m_boneRest[1] = n > kWeaponBone ? LocalOf(kWeaponBone) : RwMatrix{};
    }

    for (int i = 0; i < n; ++i) {
        const int p = g_parent[i];
        RwMatrix local = LocalOf(i);
        if (i == kHeadBone) local = HeadBoneLocal(p >= 0 ? &g_posed[p] : nullptr, frame);
        else if (i == kWeaponBone) local = WeaponBoneLocal();
        if (p < 0) g_posed[i] = local;
        else RwMatrixMultiply(&g_posed[i], &local, &g_posed[p]);
    }
    for (int i = 0; i < n; ++i) {
        if (localSpace) h->pMatrixArray[i] = g_posed[i];
        else RwMatrixMultiply(&h->pMatrixArray[i], &g_posed[i], &frame);
    }
    m_poseBasis = frame;
    m_viewBonesPosed = 1;
}

RwMatrix PlayerEntity::HeadBoneLocal(const RwMatrix* parent, const RwMatrix& frame) {
    const RwMatrix& rest = m_boneRest[0];
    PlayerTrigger* t = Trigger();
    float height = t ? t->m_headBoneHeight : 24.0f;
    // A dead player's head rises by the eye over the collision height.
    if (m_state == eDead && m_stance != 2) height = m_eyeHeight + height - m_halfHeight;
    RwMatrix local = rest;
    local.pos.y = height;
    local.pos = local.pos + m_headPose.pos;
    // The view height's smoothing over steps, as the eye has it.
    if (RwFrame* root = GetRootFrame()) {
        RwMatrix eye;
        EyeMatrix(&eye);
        local.pos.y += eye.pos.y - RwFrameGetLTM(root)->pos.y;
    }
    // The kick turns the head in its own axes, then the look-up angle.
    RwMatrix kick = m_headPose;
    kick.pos = RwV3d{0.0f, 0.0f, 0.0f};
    local = TurnedBone(kick, local);
    local = TurnedBone(PitchTurn(m_pitch), local);
    // Once the camera has come to rest on the ground, the head is where it
    // lies.
    RwV3d at;
    if (m_cameraEntity && m_cameraEntity->HasContact() && m_cameraEntity->Position(&at)) {
        RwMatrix toSpace, toParent;
        RwMatrixInvert(&toSpace, &frame);
        RwV3dTransformPoint(&at, &at, &toSpace);
        if (parent) {
            RwMatrixInvert(&toParent, parent);
            RwV3dTransformPoint(&at, &at, &toParent);
        }
        local.pos = at;
    }
    return local;
}

RwMatrix PlayerEntity::WeaponBoneLocal() {
    RwMatrix local = m_boneRest[1];
    PlayerWeapon* w = CurrentWeapon();
    if (w && w->def && !w->def->hasStanceAnchors) {
        const PlayerWeaponDef& d = *w->def;
        const int s = std::clamp(m_stance, 0, 2);
        const int ps = std::clamp(m_previousStance, 0, 2);
        RwV3d angles = w->viewOffsets[s];
        if (m_zoomed || m_unzooming)
            angles = angles + w->zoomViewOffsets[s] * (m_zoomChanging ? m_zoomBlend : 1.0f);
        else if (m_stanceChanging)
            angles = SmoothStepLerpVec3(d.viewOffsetB[ps], d.viewOffsetB[s], m_stanceBlend);
        local = TurnedBone(EulerTurn(angles), local);
    }
    local.pos = local.pos + m_viewWeaponOffset;
    return local;
}

void PlayerEntity::UpdateHeadPose(float dt) {
    PlayerTrigger* t = Trigger();
    if (t) {
        float height = t->m_eyeHeights[std::clamp(m_stance, 0, 2)];
        if (m_stanceChanging)
            height = SmoothStepLerp(t->m_eyeHeights[std::clamp(m_previousStance, 0, 2)], height, m_stanceBlend);
        m_eyeHeight = height;
    }
    // The head's offsets from the eye, in its own axes.
    RwV3d head{0.0f, 0.0f, 0.0f};
    UpdateViewAngles(&head, dt);
    RwMatrixSetIdentity(&m_headPose);
    ApplyViewKick(dt, &m_headPose);
    // A lean rolls the view about its line of sight.
    if (m_lean.angle != 0.0f) {
        const RwV3d sight{0.0f, 0.0f, 1.0f};
        RwMatrixRotate(&m_headPose, &sight, -m_lean.angle, rwCOMBINEPRECONCAT);
    }
    m_headPose.pos = head;
}

void PlayerEntity::UpdateViewAngles(RwV3d* p, float dt) {
    if (m_hitIndicatorTimer > 0.0f) {
        m_hitIndicatorTimer -= dt / 2.0f;
        if (m_hitIndicatorTimer <= 0.0f) {
            m_hitIndicatorTimer = 0.0f;
            GetLevelShell().ClearHitIndicator();
        }
    }
    LookState& l = m_lookState;
    SpringStepTimed(&l.hitKick, &l.hitKickVelocity, 0.0f, 0.08f, 0.4f, 500.0f, dt);
    p->y -= l.hitKick;
    float m = 0.0f, f = 0.0f;
    if (m_state == eOnFoot && !(RunState & eRunQuitRequested)) {
        m = std::max(std::fabs(ReadInput(eInputMove)), std::fabs(ReadInput(eInputStrafe)));
        if (m_stance == 1) m *= 0.8f;
        if (m_stance == 2) m *= 0.3f;
        f = ReadInput(eInputMove);
    }
    if (m_state == eMountedWeapon) l.walkDip = l.walkDipVelocity = 0.0f;
    PlayerTrigger* t = Trigger();
    if (!t) return;
    p->y += StepWrappedAngle(&l.bobV, t->m_bobAmpMinV, t->m_bobAmpMaxV, t->m_bobRateMinV, t->m_bobRateMaxV, m, dt / 2.0f);
    // Walking backward does not dip the head.
    SpringStepTimed(&l.walkDip, &l.walkDipVelocity, f >= 0.0f ? 30.0f * f : 0.0f, 0.025f, 0.5f, 1000.0f, dt);
    p->y -= l.walkDip;
    const float mh = std::fabs(ReadInput(eInputStrafe)) > 0.5f ? 0.0f : m;
    p->x += StepWrappedAngle(&l.bobH, t->m_bobAmpMinH, t->m_bobAmpMaxH, t->m_bobRateMinH, t->m_bobRateMaxH, mh, dt / 2.0f);
    if (auto lean = GetPlayerVariants().leanWithView) lean(this, dt);
}

void PlayerEntity::ApplyViewKick(float dt, RwMatrix* q) {
    const bool runs = (m_state >= eOnFoot && m_state <= eLanding) || m_state == eMountedWeapon || IsInTurretView();
    if (!runs) return;
    PlayerWeapon* w = CurrentWeapon();
    const PlayerWeaponDef* d = w ? w->def : nullptr;
    RecoilState& r = m_recoilState;
    const float* P = d ? d->viewKick : nullptr;
    const float Z = (m_zoomed && !m_zoomChanging && P) ? P[22] : 1.0f;

    // The burst: its start remembered at the first shot, the pitch given
    // back when the fire is let go and the shots have run out.
    RwFrame* frame = GetRootFrame();
    const float framePitch = frame ? std::asin(std::clamp(RwFrameGetLTM(frame)->at.y, -1.0f, 1.0f)) / kDegrees : 0.0f;
    if (m_shotThisFrame) {
        if (!r.burst) {
            r.burstStartPitch = m_pitch;
            r.burstFramePitch = framePitch;
            r.burst = 1;
        }
    } else if (m_shotCount == 0 && r.burst) {
        const float back = m_pitch - r.burstStartPitch;
        m_pitch = r.burstStartPitch;
        r.kickV += back;
        r.velocityV = 0.0f;
        if (std::fabs(framePitch - r.burstFramePitch) > 10.0f || std::fabs(back) > 10.0f) {
            if (frame) {
                const RwV3d up{0.0f, 1.0f, 0.0f};
                RwFrameRotate(frame, &up, r.kickH, rwCOMBINEPOSTCONCAT);
            }
            r.kickH = r.velocityH = 0.0f;
        }
        r.burst = 0;
    }

    const int type = m_onMountedWeapon || m_state == eMountedWeapon ? 3 : static_cast<int>(m_currentWeapon);
    float S = m_stance == 1 && P ? P[20] : m_stance == 2 && P ? P[21] : 1.0f;
    S *= Z;
    if (w && w->altMode) S *= 0.1f;
    // The program's difficulty scales every increment of the drift.
    S *= AimDriftFactor();
    const bool shot = m_shotThisFrame != 0;
    const bool holds = shot || (m_shotCount != 0 && r.targetV != 0.0f);
    int row = 3;
    if (type == 3 || type == 4 || type == 5 || type == 6 || type == 23)
        row = 0;
    else if (type == 0 || type == 1 || (type >= 11 && type <= 18))
        row = 1;
    else if (type == 2 || (type >= 7 && type <= 10) || type == 24 || type == 37)
        row = 2;
    if (!P) row = 3;
    float k = 0.1f, damping = 0.6f;
    if (row != 3) {
        if (shot) {
            if (row == 0) {
                r.targetV = Uniform(P[6] * S);
                r.targetH = Uniform(P[7] * S);
            } else if (row == 1) {
                r.targetV = std::clamp(r.targetV + P[0] * S, -1000.0f, 1000.0f);
                r.targetH = std::clamp(r.targetH + P[1] * S, -1000.0f, 1000.0f);
            } else {
                // The first shot of a burst does not kick.
                if (r.burstPhase > 0) --r.burstPhase;
                else r.burstPhase = -1;
                if (r.burstPhase < 0) {
                    r.burstPhase = 0;
                    r.targetV = std::clamp(r.targetV + P[12] * S, -std::fabs(P[14]), std::fabs(P[14]));
                    r.targetH = std::clamp(r.targetH + P[13] * S, -std::fabs(P[15]), std::fabs(P[15]));
                }
            }
        }
        static constexpr int kHold[3][2] = {{8, 9}, {2, 3}, {16, 17}};
        static constexpr int kFree[3][2] = {{10, 11}, {4, 5}, {18, 19}};
        if (holds) {
            k = P[kHold[row][0]];
            damping = P[kHold[row][1]];
        } else {
            r.targetV = r.targetH = 0.0f;
            k = P[kFree[row][0]];
            damping = P[kFree[row][1]];
        }
    }
    if (!holds && !shot && m_shotCount == 0) r.burstPhase = 1;
    SpringStepTimed(&r.kickV, &r.velocityV, r.targetV, k, damping, 10000.0f, dt);
    SpringStepTimed(&r.kickH, &r.velocityH, r.targetH, k, damping, 10000.0f, dt);
    if (shot && d) g_controllerInput.SetVibration(m_padPort, d->shotVibrationMotor, d->shotVibrationLevel, d->shotVibrationTime);

    // The zoomed sway.
    const float* B = d ? d->zoomSway : nullptr;
    if (B && m_zoomed && !m_zoomChanging && !r.swaySettling) {
        float F = m_stance == 1 ? B[4] : m_stance == 2 ? B[5] : 1.0f;
        if (m_stanceChanging && std::abs(m_stance - m_previousStance) == 1) {
            static constexpr float kFixed[3] = {1.0f, 0.75f, 0.5f};
            F = kFixed[std::clamp(m_previousStance, 0, 2)] +
                (kFixed[std::clamp(m_stance, 0, 2)] - kFixed[std::clamp(m_previousStance, 0, 2)]) * m_stanceBlend;
        }
        r.swayPhaseX = WrapAngle180(r.swayPhaseX + B[1]);
        r.swayPhaseY = WrapAngle180(r.swayPhaseY + B[0]);
        // The phases go to sin as they are (degrees).
        r.swayV = B[3] * F * std::sin(r.swayPhaseX);
        r.swayH = B[2] * F * std::sin(r.swayPhaseY);
    } else {
        r.swayPhaseX = r.swayPhaseY = 0.0f;
        r.swayV *= 0.9f;
        r.swayH *= 0.9f;
        if (std::fabs(r.swayV) < 0.1f) r.swayV = 0.0f;
        if (std::fabs(r.swayH) < 0.1f) r.swayH = 0.0f;
        r.swaySettling = r.swayV != 0.0f || r.swayH != 0.0f;
    }
    if (r.kickV != 0.0f || r.kickH != 0.0f || r.swayV != 0.0f || r.swayH != 0.0f) {
        const RwV3d x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
        RwMatrixRotate(q, &x, -(r.kickV + r.swayV), rwCOMBINEPRECONCAT);
        RwMatrixRotate(q, &y, -(r.kickH + r.swayH), rwCOMBINEPRECONCAT);
    }
}

void PlayerEntity::HangBodyAt(const RwMatrix& view) {
    // With no weapon bone to carry them, the body and its view weapon hang
    // where the camera looks from, the weapon's bob on top, so that they
    // stay in the view as it turns up and down, bobs, kicks and smooths a
    // step.
    RpClump* body = m_body.Get();
    RwFrame* frame = body ? RpClumpGetFrame(body) : nullptr;
    RwFrame* root = GetRootFrame();
    if (!frame || !root || RwFrameGetParent(frame) != root) return;
    RwMatrix hung = view;
    hung.pos = view.pos + view.right * m_viewWeaponOffset.x + view.up * m_viewWeaponOffset.y +
               view.at * m_viewWeaponOffset.z;
    RwMatrix toRoot;
    RwMatrixInvert(&toRoot, RwFrameGetLTM(root));
    RwMatrixMultiply(RwFrameGetMatrix(frame), &hung, &toRoot);
    RwFrameUpdateObjects(frame);
}

int PlayerEntity::PlaceCamera() {
    if (!GetRootFrame() || !m_cameraEntity) return 0;
    RwMatrix placed;
    // A tank's chase view has the camera the tank placed behind its turret.
    const bool chase = m_state == eInVehicle && m_vehicleView == 2 && (m_currentWeapon == 29 || m_currentWeapon == 35);
    if (chase) {
        placed = m_chaseCamera;
    } else if (!(m_viewBonesPosed && BoneWorldMatrix(kHeadBone, &placed))) {
        // A body without its skeleton: the head's pose on the eye, its
        // offsets in the eye's axes, its kick turned in before the eye's
        // own rotation.
        RwMatrix eye;
        EyeMatrix(&eye);
        RwMatrixMultiply(&placed, &m_headPose, &eye);
        placed.pos = eye.pos + eye.right * m_headPose.pos.x + eye.up * m_headPose.pos.y + eye.at * m_headPose.pos.z;
        HangBodyAt(placed);
    }
    m_cameraEntity->AlignToPoint(placed);
    m_cameraEntity->SetFieldOfView(m_fov);
    return 1;
}

void PlayerEntity::UpdateWeaponBob(float dt) {
    PlayerWeapon* w = CurrentWeapon();
    if (!w || !w->def || !m_body.Get()) return;
    const PlayerWeaponDef& d = *w->def;
    if (w->timeSinceShot > d.fireInterval) m_firing = m_fired = 0;
    if (GamePaused()) w->EndFireSound();
    const int s = std::clamp(m_stance, 0, 2);
    const int ps = std::clamp(m_previousStance, 0, 2);
    const bool zoomed = m_zoomed != 0;
    auto blend = [&](const RwV3d* v) {
        if (!m_stanceChanging) return v[s];
        return SmoothStepLerpVec3(v[ps], v[s], m_stanceBlend);
    };
    const RwV3d A = blend(d.viewOffsetA);
    const RwV3d B = zoomed ? blend(d.viewOffsetE) : blend(d.viewOffsetC);
    const RwV3d C = zoomed ? blend(d.viewOffsetF) : blend(d.viewOffsetD);
    RwV3d offset{0.0f, 0.0f, 0.0f};
    if (!d.hasStanceAnchors) {
        offset = A;
        if (zoomed || m_unzooming) offset = offset + blend(d.zoomOffsetA) * (m_zoomChanging ? m_zoomBlend : 1.0f);
    }
    const bool noBob = IsInTurretView() || (ScopedType(static_cast<int>(m_currentWeapon)) && zoomed && !m_zoomChanging);
    if (!noBob) {
        offset.x += B.x * std::sin(m_bobPhase * C.x);
        offset.y += B.y * std::sin(m_bobPhase * C.y);
        offset.z += B.z * std::sin(m_bobPhase * C.z);
    }
    m_viewWeaponOffset = offset;
    const float cap = zoomed ? d.zoomSpreadMax[s] : d.spreadMax[s];
    if (w->spreadLevel > cap) w->spreadLevel = cap;
    if (m_state != ePassenger && m_state != eAttached && !(RunState & eRunQuitRequested) && !GamePaused()) {
        const float forward = m_scriptedControl != 0.0f ? m_scriptedForward : ReadInput(eInputMove);
        const float speed = std::max(std::fabs(forward), std::fabs(ReadInput(eInputStrafe)));
        if (!(m_stance == 2 && m_firing)) m_bobPhase += d.viewScale[s] * speed * dt;
        if (zoomed) m_bobPhase += d.viewValueStance[s] * dt;
    }
}

void PlayerEntity::RenderViewWeapon(RwCamera* camera) {
    // On a mounted weapon the weapon itself is the view model.
    if (m_onMountedWeapon || m_state == eMountedWeapon) {
        GameEntity* mounted = EntityFromHandle(&m_mountedWeapon);
        if (MountedWeaponEntity* weapon = mounted ? mounted->AsMountedWeaponEntity() : nullptr) {
            weapon->RenderInView(camera);
            return;
        }
    }
    PlayerWeapon* w = CurrentWeapon();
    RpClump* body = m_body.Get();
    if (!body || !w || !w->equipped) return;
    const int type = static_cast<int>(m_currentWeapon);
    RpClump* model = w->ViewModel();
    if (type == 4 && model && !GamePaused()) TurnDrum(model, *w);
    // The entity pass's last light set-up is not the view's.
    ResetEntityLightState();
    GameEntity* vehicle = GetVehicle();
    GameEntity* lit = vehicle && vehicle->HasState(eEntityEntityPass) ? vehicle : this;
    const bool steady = m_zoomed && !m_zoomChanging;
    const bool tankGun = type == 29 || type == 35;
    if (!tankGun && !(ScopedType(type) && steady)) {
        ViewDraw arms{camera, lit, -1, steady, m_zoomed != 0, 0};
        RpClumpForAllAtomics(body, DrawViewAtomic, &arms);
    }
    if (model) {
        ViewDraw view{camera, lit, type, steady, m_zoomed != 0, 0};
        RpClumpForAllAtomics(model, DrawViewAtomic, &view);
    }
}

RpWorld* PlayerEntity::GetViewWeaponWorld() {
    PlayerWeapon* w = CurrentWeapon();
    RpClump* model = w ? w->ViewModel() : nullptr;
    if (model && RpClumpGetWorld(model)) return RpClumpGetWorld(model);
    RpClump* body = m_body.Get();
    return body ? RpClumpGetWorld(body) : nullptr;
}
