// The soldier's aiming: the scattered shot point, the aim point of its aim
// blend, the line of fire for a posture, and the grenade it lets fall.

#include "actors/soldiers/soldier_entity.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "ai/paths/path_graph_node.h"
#include "core/math_routines.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rw_matrix.h"

#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr std::uint32_t kShotMask = 0x9A141;
constexpr std::uint32_t kShotMaskSide2 = 0x9A142;
constexpr std::uint32_t kLineOfFireMask = 0x180000;
constexpr float kClearDistance = 1e37f;

RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d& a, float k) { return RwV3d{a.x * k, a.y * k, a.z * k}; }
float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A local point carried into the world by a matrix.
RwV3d IntoWorld(const RwMatrix& m, const RwV3d& p) {
    // The offset goes through the matrix axes before the position is added, so p is in the
    // matrix's own space and not a world offset.
    return RwV3d{m.pos.x + p.x * m.right.x + p.y * m.up.x + p.z * m.at.x,
                 m.pos.y + p.x * m.right.y + p.y * m.up.y + p.z * m.at.y,
                 m.pos.z + p.x * m.right.z + p.y * m.up.z + p.z * m.at.z};
}


// Maps a 0 to 1 draw onto -limit to limit: with limit 2.5, a draw of 0.75 gives 1.25 and a draw of
// 0.5 gives 0.
float RandomSpread(float limit) { return (SoldierEntity::Random01Float() * 2.0f - 1.0f) * limit; }

}  // namespace

int SoldierEntity::SetAdvancedShotLocation(int enable) {
    GameEntity* target = m_ai.GetTarget();
    // Having no target also returns 1, so the result alone does not mean a point was set;
    // hasShotLocation tells the two apart.
    if (!enable || !target) {
        m_weapon.hasShotLocation = 0;
        return 1;
    }
    RwV3d aim{0.0f, 0.0f, 0.0f};
    target->GetTargetPoint(&aim, this);
    RwV3d origin{0.0f, 0.0f, 0.0f};
    // The start point falls back in order: the cover node's peek point, the weapon's muzzle, the
    // soldier's position, and the world origin if all of these are missing.
    if (const PathGraphNode* cover = CoverNode()) {
        origin = cover->GetPeekPoint();
    } else if (!m_weapon.GetMuzzlePosition(&origin)) {
        const RwV3d* p = GetPosition();
        if (p) origin = *p;
    }
    const RwV3d dir = Sub(aim, origin);
    const float dist = Length(dir);
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    MatrixLookAlong(&m, &dir);
    // The point lies at 70 percent of the distance, but no nearer than the too-close range. At
    // distance 1000 with a range of 200 it is 700 out; at distance 100 it is 200 out, beyond the
    // target.
    const float reach = std::fmax(0.7f * dist, GetWeaponTooCloseRange());
    const std::uint32_t mask = (m_flags >> 33) & 1u ? kShotMaskSide2 : kShotMask;
    const float s = s_difficulty > 2 ? 1.0f : DifficultyScale(3, s_difficulty);
    for (int failures = 0; failures < 2;) {
        // Each try starts again from the unturned matrix, so the scatter of a blocked try does not
        // add to the next.
        RwMatrix turned = m;
        // The axis is copied because the rotation rewrites the matrix it comes from.
        const RwV3d up = turned.up;
        RotateMatrixAboutAxis(&turned, &up, RandomSpread(m_spreadYaw * s) * kDegrees);
        // Read after the yaw, so the pitch turns about the already yawed sideways axis.
        const RwV3d right = turned.right;
        RotateMatrixAboutAxis(&turned, &right, RandomSpread(m_spreadPitch * s) * kDegrees);
        const RwV3d candidate = Add(origin, Scale(turned.at, reach));
        if (!MovingSphereTest(this, &origin, &candidate, target, nullptr, mask)) {
            m_weapon.hasShotLocation = 1;
            m_weapon.shotLocation = candidate;
            return 1;
        }
        ++failures;
    }
    // Both tries blocked: the shot location keeps what it had.
    return 0;
}

void SoldierEntity::GetAimPoint(RwV3d* out) {
    if (!out) return;
    RwMatrix a;
    if (const RwMatrix* root = GetRootLTM())
        a = *root;
    else
        RwMatrixSetIdentity(&a);
    // The frame keeps the root's axes, but its origin moves to m_aimOrigin carried into the world.
    a.pos = IntoWorld(a, m_aimOrigin);
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &a);
    // On a mounted weapon the point far along its aim; else the held
    // weapon's aim point.
    RwV3d point{0.0f, 0.0f, 0.0f};
    GameEntity* mounted = m_onMountedWeapon ? EntityFromHandle(&m_mountedWeapon) : nullptr;
    if (MountedWeaponEntity* weapon = mounted ? mounted->AsMountedWeaponEntity() : nullptr)
        weapon->GetMuzzlePosition(&point);
    else
        m_weapon.GetAimPoint(&point);
    // Stored in world space, before the change into the aim frame.
    m_headLookPoint = point;
    RwV3d origin, p;
    TransformPoint(&origin, &a.pos, &inverse);
    TransformPoint(&p, &point, &inverse);
    *out = m_blendADirections[0];
    // Depth of the point ahead of the aim origin. A point level with it or behind cannot be
    // projected, and out then keeps the first blend direction. With the origin at 0, a point (20,
    // 10, 200) gives k 0.5 and the result (10, 5, 100).
    const float g = p.z - origin.z;
    if (g > 0.0f) {
        const float k = (100.0f - origin.z) / g;
        *out = RwV3d{origin.x + (p.x - origin.x) * k, origin.y + (p.y - origin.y) * k, 100.0f};
    }
}

int SoldierEntity::CheckPostureTransition(const RwV3d* point, GameEntity* target, int twoRays, int* outTargetInCover,
                                          float* outDistance, int posture) {
    if (outTargetInCover) *outTargetInCover = 0;
    if (!target) return 0;
    // From here posture is a class (0 to 2), not a posture code.
    if (posture == -1) posture = GetPostureClass();
    const int group = MuzzleGroup();
    const float height = MuzzleHeight(group, posture);
    if (height == -1.0f) return 0;
    const RwMatrix* root = GetRootLTM();
    if (!root) return 0;
    const RwV3d local = point ? *point : RwV3d{0.0f, 0.0f, 0.0f};
    const RwV3d muzzle = IntoWorld(*root, RwV3d{local.x + MuzzleOffsetX(group, posture), local.y + height, local.z});
    RwV3d aim{0.0f, 0.0f, 0.0f};
    // A soldier in cover is aimed at by its peek point, which only this three-argument form asks
    // for.
    if (SoldierEntity* soldier = target->AsSoldierEntity())
        soldier->GetTargetPoint(&aim, this, 1);
    else
        target->GetTargetPoint(&aim, this);
    // Filled before the trace, so it holds for a blocked line too.
    if (outTargetInCover) {
        const AIData* ai = target->GetAIController();
        *outTargetInCover = ai && ai->m_currentCover ? 1 : 0;
    }
    // One line, or the two side lines 10 either side of it (the second
    // decides, and is tried only when the first is clear).
    RwV3d side{0.0f, 0.0f, 0.0f};
    // The offset is horizontal and square to the line: a line along z gives (-10, 0, 0). For a
    // nearly vertical line it stays zero and both rays coincide.
    if (twoRays) {
        const RwV3d d = Sub(aim, muzzle);
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        if (l > 1e-6f) side = RwV3d{-d.z / l * 10.0f, 0.0f, d.x / l * 10.0f};
    }
    float fraction = 1.0f;
    RwV3d from = muzzle, to = aim;
    int blocked = 0;
    for (int ray = 0; ray < (twoRays ? 2 : 1); ++ray) {
        const float k = ray == 0 ? 1.0f : -1.0f;
        from = Add(muzzle, Scale(side, k));
        to = Add(aim, Scale(side, k));
        blocked = MovingSphereTest(this, &from, &to, target, &fraction, kLineOfFireMask);
        // Each ray overwrites these AI fields, so they describe the last one traced. The
        // clear-shot flag is looser than the return value: a line blocked at fraction 0.95 sets
        // it, yet the method returns 0.
        m_ai.m_lineOfFireFraction = fraction;
        m_ai.m_clearShot = fraction > 0.9f ? 1 : 0;
        // Stopping here keeps the blocked ray's ends and fraction for the distance below.
        if (blocked) break;
    }
    // The early returns above leave outDistance unwritten, so a caller must not read it without a
    // value of its own.
    if (outDistance) {
        if (!blocked) {
            *outDistance = kClearDistance;
        } else {
            const float l = Length(Sub(to, from)) * fraction;
            *outDistance = l <= 0.01f ? 0.0f : l;
        }
    }
    return blocked ? 0 : 1;
}

void SoldierEntity::DropGrenade() {
    if (!m_hasGrenades || !m_grenade.inWorld) return;
    const RwV3d* p = GetPosition();
    const RwV3d at = p ? RwV3d{p->x, p->y + 20.0f, p->z} : RwV3d{0.0f, 20.0f, 0.0f};
    // Aimed at a point 20 above its own position, with -1 passed for the fuse in place of any
    // stored override.
    m_grenade.ThrowGrenadeAt(&at, 0, 90, 3000.0f, 0.0f, -1.0f);
    // Clears the override so that it does not carry into a later ThrowGrenade.
    m_grenadeFuseOverride = -1.0f;
    m_grenade.StopFiring();
}

void SoldierEntity::ThrowGrenade(const RwV3d& target, int low, int high, float range, float lob) {
    m_grenade.fireRequested = 0;
    // The fuse override is passed on but not reset here, so it also applies to later throws until
    // something changes it.
    m_grenade.ThrowGrenadeAt(&target, low, high, range, lob, m_grenadeFuseOverride);
}
