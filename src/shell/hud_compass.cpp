// The HUD's compass: the card turns with the camera's heading on a spring,
// and markers sit in the direction of the objectives and sub-targets,
// nearer the rim the farther they are.

#include "actors/player/player_entity.h"
#include "core/math_routines.h"
#include "framework/camera_setup.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "shell/compass_lookahead.h"
#include "shell/hud.h"
#include "shell/hud_match_view.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 57.295776f;
constexpr int kCard = 31;
constexpr int kStar = 32, kStarPulse = 33;
// These element numbers must match the rows of the element table. Rows 34 to 48 are the sub-target
// stars, so ObjectiveManager::kSubTargets may not exceed 15, or its markers would run into the
// match markers that start at 49.
constexpr int kSubTargetFirst = 34;
constexpr int kPulseFirst = 63, kPulseLater = 64;

// fmod keeps the sign and leaves less than a full turn, so a single correction is enough: 630
// becomes 270, then -90. NaN and infinity give 0.
float Wrap180(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

// Brought into -180..180 by one turn, as the spring expects.
float OneTurn(float d) {
    // One correction is enough only for inputs within -540 to 540. With 170 shown and -170 wanted,
    // 340 becomes -20, so the spring takes the short way round.
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

bool FlatUnit(RwV3d& v) {
    v.y = 0.0f;
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    // The negated comparison also rejects NaN. On failure y is already zero, while x and z are
    // left undivided.
    if (!(l > 1e-6f) || !std::isfinite(l)) return false;
    v.x /= l;
    v.z /= l;
    return true;
}

bool CameraForward(RwV3d* out) {
    RwCamera* camera = MainCamera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame) return false;
    *out = RwFrameGetLTM(frame)->at;
    return true;
}

// Lets the look-ahead code sample a path through an untyped pointer. The cast checks nothing, so
// the pointer must really be a SplinePath.
bool PathPoint(const void* path, float t, RwV3d* out) {
    return static_cast<const SplinePath*>(path)->GetPointAt(out, nullptr, t);
}

}  // namespace

// The angle is state as well as input: it is eased in place, so a caller keeps one per marker. A
// negative marker number places nothing and only returns the offset, for a caller that puts
// several elements there.
RwV2d Hud::CompassMarkerOffset(float* angle, const RwV3d& target, bool rim, float dt, int marker) {
    GameEntity* player = LevelGlobalGet(0);
    const RwV3d* at = player ? player->GetPosition() : nullptr;
    RwV3d forward{};
    if (at && CameraForward(&forward)) {
        const RwV3d from{at->x, at->y - player->m_halfHeight, at->z};
        RwV3d dir{target.x - from.x, target.y - from.y, target.z - from.z};
        // A target straight above or below, or a camera looking straight
        // up or down, has no heading: the marker keeps its last angle.
        if (FlatUnit(dir) && FlatUnit(forward)) {
            const float wanted = SignedAngleXZ(&forward, &dir) + 180.0f;
            float difference = OneTurn(*angle - wanted);
            // The velocity starts at zero on each call, so a marker carries no momentum between
            // frames, while the card keeps its own in m_headingVelocity.
            float velocity = 0.0f;
            SpringStepTimed(&difference, &velocity, 0.0f, 0.2f, 0.9f, 5.0f, dt);
            *angle = wanted + difference;
        }
    }
    float scale = 1.0f;
    if (!rim && at) {
        const RwV3d from{at->x, at->y - player->m_halfHeight, at->z};
        const float x = target.x - from.x, y = target.y - from.y, z = target.z - from.z;
        const float distance = std::sqrt(x * x + y * y + z * z);
        // A range of 0 or less puts every marker on the rim.
        const float span = 100.0f * m_compassRange;
        // With a range of 2 the span is 200: a target 50 away gets 0.25, and one at 200 or beyond
        // is held at the rim.
        scale = span > 0.0f && std::isfinite(distance) ? std::min(1.0f, distance / span) : 1.0f;
    }
    const float a = *angle / kDegrees;
    const float radius = m_elements[kCard].height * scale * 0.35f;
    // Angle 0 lies along positive y and 90 along positive x. A card height of 100 gives a radius
    // of 35 at full scale.
    const RwV2d offset{std::sin(a) * radius, std::cos(a) * radius};
    if (marker >= 0) SetElementPositionRaw(marker, offset.x, offset.y);
    return offset;
}

void Hud::UpdateCompass(float dt) {
    GameEntity* player = LevelGlobalGet(0);
    if (!player) return;
    RwV3d forward{};
    // Without a camera, or with one pointing straight up or down, the previous target heading
    // stays and the spring goes on settling towards it.
    if (CameraForward(&forward) && (forward.x != 0.0f || forward.z != 0.0f)) {
        const float north = m_display ? Wrap180(m_display->compassNorth) : 0.0f;
        m_compassHeading = Wrap180(std::atan2(forward.z, forward.x) * kDegrees - north);
        m_targetHeading = m_compassHeading;
    }
    float difference = OneTurn(m_displayedHeading - m_targetHeading);
    SpringStepTimed(&difference, &m_headingVelocity, 0.0f, 0.01f, 0.92f, 11.0f, dt);
    // Both values feed the next frame, so a single NaN would persist. Zeroing them snaps the card
    // to its target instead.
    if (!std::isfinite(difference)) difference = m_headingVelocity = 0.0f;
    m_displayedHeading = m_targetHeading + difference;
    SetElementRotation(kCard, -m_displayedHeading);
    // The campaign points at one objective, with no match markers.
    if (!m_form->match) {
        UpdateCompassObjective(dt);
        return;
    }

    // Match markers are switched off first and the loop turns on only those it needs, so an
    // objective that has gone leaves none behind.
    for (int i = 49; i <= 64; ++i) SetElementVisible(i, false);
    SetElementVisible(kStar, false);
    SetElementVisible(kStarPulse, false);

    const HudMatchView* match = GetHudMatchView();
    const bool connected = match && match->isConnected();
    // A nonzero type implies a connected, non-null match, which is why the branches below use the
    // pointer without another check.
    const int gameType = connected ? match->gameType() : 0;
    const RwV3d* at = player->GetPosition();
    int list[ObjectiveManager::kSlots];
    const int count = ObjectiveManager::FillHudList(list, ObjectiveManager::kSlots);
    for (int i = 0; i < count; ++i) {
        const int slot = list[i];
        const ObjectiveSlot& o = ObjectiveManager::Slot(slot);
        RwV3d target{};
        if (o.targetKind == -1) continue;
        if (o.targetKind == 0) {
            Trigger* trigger = o.targetTrigger.Get();
            if (!trigger) {
                SetElementVisible(kStar, false);
                SetElementVisible(kStarPulse, false);
                continue;
            }
            target = trigger->Matrix().pos;
        } else {
            GameEntity* entity = EntityFromHandleValue(o.targetEntity);
            const RwV3d* p = entity ? entity->GetPosition() : nullptr;
            if (!p) {
                SetElementVisible(kStar, false);
                SetElementVisible(kStarPulse, false);
                continue;
            }
            target = *p;
        }
        if (o.splinePath && at) {
            const auto* path = reinterpret_cast<const SplinePath*>(o.splinePath);
            const float g = path->FindClosestParameter(*at, 25.0f, 2.0f);
            const float h = path->FindClosestParameter(target, 100.0f, 1.0f);
            CompassLookaheadState state{o.lookaheadSq, o.lookaheadStep, o.lookaheadAdjust};
            const float t = CompassLookaheadParameter(path, PathPoint, g, h, m_vehicleMode, state);
            // The look-ahead state belongs to the objective's slot: it is copied out before the
            // call and stored back here for the next frame.
            ObjectiveManager::StoreLookahead(slot, state.lookaheadSq, state.step, state.adjust);
            RwV3d point{};
            if (path->GetPointAt(&point, nullptr, t)) target = point;
        }
        const bool rim = (o.flags & 0x100) != 0;
        const int angleSlot = std::min(i, 14);
        const RwV2d offset = CompassMarkerOffset(&m_objectiveAngles[angleSlot], target, rim, dt, -1);

        const int pulse = i == 0 ? kPulseFirst : kPulseLater;
        float scale = 0.0f, alpha = 0.0f;
        if (ObjectiveManager::GetObjectivePulse(slot, &scale, &alpha) == 1) {
            SetElementVisible(pulse, true);
            SetElementPositionRaw(pulse, offset.x, offset.y);
            SetElementTransform(pulse, scale, scale);
            SetElementAlpha(pulse, alpha);
        } else {
            SetElementVisible(pulse, false);
        }
        // Flag 0x4 drops only the fixed marker, because the pulse has already been handled above.
        if (o.flags & 0x4) continue;
        int marker = -1;
        // Markers for game type 8 come in pairs: the first list entry takes the base number and
        // later entries the one after it. Attacking team 4 gives 49 or 50 when neither flag is
        // set.
        const int second = i == 0 ? 0 : 1;
        if (gameType == 8) {
            // Activated and silent stand for bomb placed and bomb location.
            if (o.flags & 0x80)
                marker = ((o.flags & 0x2) ? 57 : 55) + second;
            else if (o.flags & 0x2)
                marker = 53 + second;
            else
                marker = (match->attackingTeam() == 4 ? 49 : 51) + second;
        } else if (gameType == 4) {
            const int nationality = match->teamNationality(2);
            marker = i == 1 ? 62 : nationality == 0 ? 59 : nationality == 1 ? 60 : 61;
        }
        if (marker < 0) continue;
        SetElementVisible(marker, true);
        SetElementPositionRaw(marker, offset.x, offset.y);
    }

    UpdateSubTargetMarkers(dt);
}

void Hud::UpdateSubTargetMarkers(float dt) {
    for (int i = 0; i < ObjectiveManager::kSubTargets; ++i) {
        RwV3d target{};
        const int marker = kSubTargetFirst + i;
        // A sub-target without a position hides its marker but keeps its stored angle, so easing
        // resumes from there when the position returns.
        if (!ObjectiveManager::GetSubTargetPosition(i, &target)) {
            SetElementVisible(marker, false);
            continue;
        }
        SetElementVisible(marker, true);
        CompassMarkerOffset(&m_subTargetAngles[i], target, false, dt, marker);
    }
}
