// The tank's AI: its steering controller, the aiming of the main and the
// secondary gun, the attack that decides when each weapon fires, the
// search for a point to flank the target from, and the handlers of the
// tank modes. Every handler needs a tank for its owner.

#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "ai/paths/path_graph.h"
#include "core/math_routines.h"
#include "platform/rw/rp_random.h"
#include "script/vm/script_cell.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

namespace {

// Bits of m_aiFlags. The handlers below set and clear only kFlagReverse; the others are read as
// orders given elsewhere.
constexpr std::uint32_t kFlagFaceEntity = 0x80;
constexpr std::uint32_t kFlagFaceEntityAlt = 0x100;
constexpr std::uint32_t kFlagReverse = 0x10000;
constexpr std::uint32_t kFlagAttack = 0x20000;
constexpr std::uint32_t kFlagFireOnTheMove = 0x100000;
constexpr std::uint32_t kFlagStopToFire = 0x10000000;
constexpr std::uint32_t kShotClasses = 0x3440080;
constexpr int kMainGun = 0;
constexpr int kMachineGun = 1;
constexpr int kSecondaryGun = 2;
// Compared with a difference of vertical direction components (V.y / length against m.at.y), not
// with an angle.
constexpr float kPitchBand = 0.0872f;
// Squared, because it is compared with DistanceSquared: the target may move 1500 before a flank
// plan is dropped.
constexpr float kFlankRetarget2 = 1500.0f * 1500.0f;
constexpr float kFlankNodeRadius = 1000.0f;
constexpr int kFlankNodeFilter = 8;
constexpr float kFlankPlanTime = 300.0f;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
// y of a x b.
float CrossY(const RwV3d& a, const RwV3d& b) { return a.z * b.x - a.x * b.z; }
// Fails for a vector with no ground-plane length, and the negated test also catches NaN. *out is
// written only on success.
bool FlatUnit(const RwV3d& v, RwV3d* out) {
    const float l2 = v.x * v.x + v.z * v.z;
    if (!(l2 > 0.0f)) return false;
    const float inv = 1.0f / std::sqrt(l2);
    *out = RwV3d{v.x * inv, 0.0f, v.z * inv};
    return true;
}
// A missing entity or position gives 1e37, so range tests treat it as very far away.
float Distance(GameEntity* a, GameEntity* b) {
    const RwV3d* p = a ? a->GetPosition() : nullptr;
    const RwV3d* q = b ? b->GetPosition() : nullptr;
    return p && q ? std::sqrt(DistanceSquared(p, q)) : 1e37f;
}

GameEntity* Tank(GameEntity* owner) { return owner && owner->AsTankEntity() ? owner : nullptr; }

bool OnFoot(GameEntity* e) {
    return e && (e->AsSoldierEntity() || e->AsGimpEntity() || (e->AsPlayerEntity() && !e->GetVehicle()));
}

// The sign of the turn comes from turnAxis.y and steer gives the amount. With y exactly 0 no
// steering call is made.
void ApplySteering(GameEntity* tank, const RwV3d& turnAxis, float steer) {
    if (turnAxis.y > 0.0f)
        AIVehicles::SetSteering(tank, steer);
    else if (turnAxis.y < 0.0f)
        AIVehicles::SetSteering(tank, -steer);
}

// Steering, throttle, and the brake while the throttle is 0.
void ApplyDrive(GameEntity* tank, const RwV3d& turnAxis, float steer, float throttle) {
    ApplySteering(tank, turnAxis, steer);
    AIVehicles::SetThrottle(tank, throttle);
    // A caller that forces the throttle to 0, as the handlers do for m_vehicleHalt, therefore
    // brakes as well.
    AIVehicles::SetBrake(tank, throttle == 0.0f ? 1 : 0);
}

void Stop(GameEntity* tank) {
    AIVehicles::SetSteering(tank, 0.0f);
    AIVehicles::SetThrottle(tank, 0.0f);
    AIVehicles::SetBrake(tank, 1);
}

// 1 - alignment toward the side of the turn, alignment - 1 on the other.
float TurnRate(const RwV3d& turnAxis, float alignment) {
    // The rate fades as the gun comes round: alignment 0 turns at full rate, 0.9 at 0.1, and 1
    // stops the turret.
    return turnAxis.y > 0.0f ? 1.0f - alignment : alignment - 1.0f;
}

// The gun follows the pitch difference inside the band, at full rate
// outside it; true when inside.
bool PitchGun(GameEntity* tank, float d) {
    if (std::fabs(d) < kPitchBand) {
        // The sign flips in both branches: a target pitch above the gun's gives a negative rate.
        AIVehicles::TiltGun(tank, -d);
        return true;
    }
    AIVehicles::TiltGun(tank, d > 0.0f ? -1.0f : 1.0f);
    return false;
}

// Full rate beyond 5 either way and proportional inside, so the gun settles without overshooting
// at full speed: a pitch of 2 gives -0.4.
void LevelGun(GameEntity* tank) {
    const float g = AIVehicles::GunPitch(tank);
    float rate;
    if (g >= 5.0f)
        rate = -1.0f;
    else if (g > -5.0f)
        rate = -g / 5.0f;
    else
        rate = 1.0f;
    AIVehicles::TiltGun(tank, rate);
}

// Turns the shorter way back to 0 for a yaw counted from 0 to 360, slowing over the last 5: 200
// gives 1, 358 gives 0.4, 90 gives -1 and 3 gives -0.6.
float CentreRate(float t) {
    if (t > 355.0f) return (360.0f - t) / 5.0f;
    if (t > 180.0f) return 1.0f;
    if (t < 5.0f) return -t / 5.0f;
    return -1.0f;
}

// Aligns a gun's fire point with the aim point on the ground plane.
bool AimGun(GameEntity* tank, int weapon, const RwV3d* aimPoint, RwV3d* turnAxis, float* u, float* e,
            float* targetPitch, float* gunPitch, RwV3d* muzzle) {
    RwMatrix m;
    if (!aimPoint || !AIVehicles::FirePointMatrix(tank, weapon, &m)) return false;
    if (muzzle) *muzzle = m.pos;
    const RwV3d V = Sub(*aimPoint, m.pos);
    *e = std::sqrt(Dot(V, V));
    RwV3d Vh, Ah;
    // Fails when the aim point is straight above or below the muzzle. Passing also proves that *e
    // is above 0, which the division for the target pitch relies on.
    if (!FlatUnit(V, &Vh) || !FlatUnit(m.at, &Ah)) return false;
    if (m.at.y == 1.0f || m.at.y == -1.0f) return false;
    if (targetPitch) *targetPitch = V.y / *e;
    if (gunPitch) *gunPitch = m.at.y;
    *turnAxis = RwV3d{0.0f, CrossY(Ah, Vh), 0.0f};
    *u = Dot(Ah, Vh);
    return true;
}

}  // namespace

// Works out a steering amount, its side and a throttle toward the point, or toward m_movePoint
// when none is given; the caller applies them. The outputs are written only on success, so a
// caller that ignores the result has to initialise them.
bool AIData::SteerTank(GameEntity* tank, RwV3d* turnAxis, float* steer, float* throttle, const RwV3d* point,
                       float dt) {
    if (!tank) return false;
    const RwV3d* at = tank->GetPosition();
    const RwV3d* forward = tank->GetForward();
    if (!at || !forward) return false;
    const RwV3d& p = point ? *point : m_movePoint;
    RwV3d D;
    if (!FlatUnit(RwV3d{p.x - at->x, 0.0f, p.z - at->z}, &D)) return false;
    float h = forward->y;
    if (h == 1.0f || h == -1.0f) return false;
    RwV3d f = *forward;
    if (m_aiFlags & kFlagReverse) {
        // Backing up: the tail leads.
        f = RwV3d{-f.x, -f.y, -f.z};
        // The slope is judged for the leading end, so backing downhill is eased off like driving
        // nose down.
        h = -h;
    }
    RwV3d F;
    if (!FlatUnit(f, &F)) return false;
    const RwV3d axis{0.0f, CrossY(F, D), 0.0f};
    const float dot = Dot(F, D);
    const float s = SteeringError(1.0f - dot, dt, 8.0f, 1.6f, 128.0f);
    const float u = AIVehicles::SignedSpeed(tank);
    // The faster the tank goes, the smaller the steering error that still allows throttle. Up to
    // speed 20 the limit is 4, at 40 it is 2; an error of 1 at speed 40 leaves a throttle of 0.5.
    const float limit = u > 20.0f ? 4.0f * 20.0f / u : 4.0f;
    float t = std::fabs(s) < limit ? 1.0f - std::fabs(s) / limit : 0.0f;
    // Nose down a slope: ease off.
    if (h < -0.5f)
        t *= 0.1f;
    else if (h < -0.2588f)
        t *= 0.25f;
    else if (h < -0.0872f)
        t *= 0.75f;
    // Negated last, since the easing above works on the size of the throttle.
    if (m_aiFlags & kFlagReverse) t = -t;
    *turnAxis = axis;
    *steer = std::clamp(s, -1.0f, 1.0f);
    *throttle = t;
    return true;
}

// Stretches the last hundredth of the dot product over 0 to 1: 0.99 gives 0 and 0.995 gives 0.5.
// Between 400 and 800 the dot is first scaled up, so at 600 a dot of 0.98 becomes about 0.9967 and
// the alignment 0.67. Under 400 the alignment is 1, which also makes TurnRate stop the turret.
bool AIData::AimMainGun(GameEntity* tank, const RwV3d* aimPoint, RwV3d* turnAxis, float* alignment,
                        float* targetPitch, float* gunPitch, RwV3d* muzzle, float) {
    float u, e;
    if (!AimGun(tank, kMainGun, aimPoint, turnAxis, &u, &e, targetPitch, gunPitch, muzzle)) return false;
    // Close in, near enough counts as aimed.
    if (e < 400.0f)
        u = 1.0f;
    else if (e < 800.0f)
        u = std::min(std::fabs(u * (1.0f + 0.034074172f * (800.0f - e) / 400.0f)), 1.0f);
    *alignment = u < 0.99f ? 0.0f : (u - 0.99f) * 100.0f;
    return true;
}

// A wider scale than the main gun's: a dot of 0.8 gives 0 and 0.9 gives 0.5, with no allowance for
// distance.
bool AIData::AimSecondaryGun(GameEntity* tank, const RwV3d* aimPoint, RwV3d* turnAxis, float* alignment) {
    float u, e;
    if (!AimGun(tank, kSecondaryGun, aimPoint, turnAxis, &u, &e, nullptr, nullptr, nullptr)) return false;
    *alignment = u < 0.8f ? 0.0f : (u - 0.8f) * 5.0f;
    return true;
}

// With toGround, a soldier or a player on foot is aimed at on the ground beneath, provided ground
// is found and the tank stands higher than it. In the other cases the target's own aim point
// stays. A null argument leaves *out as it was, so TankAttack zeroes its points first.
void AIData::GetTankAimPoint(GameEntity* tank, GameEntity* target, RwV3d* out, bool toGround) {
    if (!tank || !target || !out) return;
    target->GetTargetPoint(out, tank);
    const bool lowTarget = target->AsSoldierEntity() || (target->AsPlayerEntity() && !target->GetVehicle());
    if (!toGround || !lowTarget) return;
    GroundHeightResult ground;
    if (FindGroundHeight(out, &ground, 30.0f) == kNoGroundHeight) return;
    const RwV3d* at = tank->GetPosition();
    if (at && at->y > ground.point.y) *out = ground.point;
}

void AIData::RestTurret(GameEntity* tank) {
    // Without a turret the gun is not levelled either.
    if (!tank || AIActors::TurretIndex(tank) == -1) return;
    RwMatrix m;
    if (m_aiMode == AIMODE_TANK_SPLINE && !(m_aiFlags & kFlagFaceEntity) &&
        AIVehicles::FirePointMatrix(tank, kMainGun, &m)) {
        // Look down the spline ahead.
        const RwV3d d = Sub(m_modeStartPos, m.pos);
        RwV3d dir, gun;
        // With the point less than 600 away on the ground plane the turret is held still instead
        // of swinging after a point that close.
        if (d.x * d.x + d.z * d.z < 360000.0f || !FlatUnit(d, &dir) || !FlatUnit(m.at, &gun)) {
            AIVehicles::TurnTurret(tank, 0.0f);
        } else {
            const float a = Dot(gun, dir);
            AIVehicles::TurnTurret(tank, CrossY(gun, dir) > 0.0f ? 1.0f - a : a - 1.0f);
        }
    } else {
        AIVehicles::TurnTurret(tank, CentreRate(AIVehicles::TurretYaw(tank)));
    }
    LevelGun(tank);
}

// Turns the turret, pitches the gun and fires whatever is ready. True means the target was
// engaged, not that a shot left. A record that cannot see the target refuses the attack, except
// for a flak vehicle; a target without a record is let through.
bool AIData::TankAttack(GameEntity* tank, GameEntity* target, float) {
    if (!tank || !target) return false;
    if (const TargetRecord* r = GetTargetRecord(target))
        if (!RecordCanSee(r, false) && !tank->AsFlakVehicleEntity()) return false;

    const bool onFoot = OnFoot(target);
    RwV3d aim{0.0f, 0.0f, 0.0f};
    GetTankAimPoint(tank, target, &aim, true);
    RwV3d axis, muzzle;
    float alignment, targetPitch, gunPitch;
    if (AimMainGun(tank, &aim, &axis, &alignment, &targetPitch, &gunPitch, &muzzle, 0.0f)) {
        AIVehicles::TurnTurret(tank, TurnRate(axis, alignment));
        // In terms of the dot product the main gun needs about 0.99985 and the machine gun 0.996.
        bool mainGun = alignment >= 0.985f;
        const bool machineGun = alignment >= 0.6f;
        // PitchGun has to run whatever the alignment, as it also moves the gun. Being outside the
        // pitch band holds back the main gun only.
        if (!PitchGun(tank, targetPitch - gunPitch)) mainGun = false;
        float fraction = 1.0f;
        // Last of the main gun's conditions, so the sweep from muzzle to aim point is made only
        // for a shot that is otherwise ready. A hit on the way cancels it.
        if (mainGun && GameEntity::MovingSphereTest(tank, &muzzle, &aim, target, &fraction, kShotClasses))
            mainGun = false;
        if (mainGun) AIVehicles::FireWeapon(tank, kMainGun, nullptr);
        if (onFoot && machineGun) AIVehicles::FireWeapon(tank, kMachineGun, nullptr);
    }
    RwV3d aim2{0.0f, 0.0f, 0.0f};
    // The secondary gun aims at the target's own point, not at the ground, and needs a dot of
    // about 0.866.
    GetTankAimPoint(tank, target, &aim2, false);
    float alignment2;
    if (onFoot && AimSecondaryGun(tank, &aim2, &axis, &alignment2) && alignment2 > 0.3301f)
        AIVehicles::FireWeapon(tank, kSecondaryGun, &aim2);
    return true;
}

// Tries fixed points in order and takes the first with a path node within kFlankNodeRadius. True
// means a go-to message to that node was posted; the path itself is not set here, so the flank
// handlers have to wait for it.
bool AIData::FindFlankPoint(GameEntity* tank, GameEntity* target, bool away) {
    const RwV3d* T = tank ? tank->GetPosition() : nullptr;
    const RwV3d* P = target ? target->GetPosition() : nullptr;
    if (!T || !P) return false;
    const float R = AIVehicles::AIRangeNear(tank);
    RwV3d candidates[5];
    int count = 0;
    RwV3d u;
    // A target on the tank gives no direction to flank along.
    if (!FlatUnit(away ? Sub(*T, *P) : Sub(*P, *T), &u)) return false;
    auto along = [](const RwV3d& from, const RwV3d& dir, float k) {
        return RwV3d{from.x + dir.x * k, from.y, from.z + dir.z * k};
    };
    if (away) {
        // Straight back from the target, farthest first: with R at 2000 the points lie 4000, 2000
        // and 1000 from the tank.
        candidates[count++] = along(*T, u, 2.0f * R);
        candidates[count++] = along(*T, u, R);
        candidates[count++] = along(*T, u, 0.5f * R);
    } else {
        // The direction to the target turned a quarter each way. Behind the target is tried first,
        // then its two sides, and the tank's own sides last.
        const RwV3d s1{u.z, 0.0f, -u.x}, s2{-u.z, 0.0f, u.x};
        candidates[count++] = along(*P, u, 2.0f * R);
        candidates[count++] = along(*P, s1, 2.0f * R);
        candidates[count++] = along(*P, s2, 2.0f * R);
        candidates[count++] = along(*T, s1, 1.5f * R);
        candidates[count++] = along(*T, s2, 1.5f * R);
    }
    for (int i = 0; i < count; ++i) {
        NodeQuery q;
        q.requester = tank;
        // Searches at the tank's height, because points laid out from the target carry the
        // target's height.
        q.position = RwV3d{candidates[i].x, T->y, candidates[i].z};
        q.radius = kFlankNodeRadius;
        q.filter = PathGraph::GetNodeFilter(kFlankNodeFilter);
        PathGraphNode* node = PathGraph::FindNearestNode(&q, 1);
        if (!node) continue;
        const ScriptCell args[4] = {FloatToCell(node->position.x), FloatToCell(node->position.y),
                                    FloatToCell(node->position.z), IntToCell(0)};
        PostAIMessage(tank, "SetTaskCommand_GoToPoint", args, 4);
        return true;
    }
    return false;
}

// Modes 16 and 34.
int AIData::TankAttackPauseHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    if (!tank) return 0;
    GameEntity* target = GetTarget();
    const float d = Distance(tank, target);
    // Without a clear attack, or with the target inside the weapon's too-close range, the turret
    // is held still and the gun levelled.
    if ((m_aiFlags & kFlagAttack) && target && CanSeeTarget(target, true) && m_lineOfFire == 2 &&
        d > tank->GetWeaponTooCloseRange()) {
        TankAttack(tank, target, d);
    } else {
        AIVehicles::TurnTurret(tank, 0.0f);
        if (AIActors::TurretIndex(tank) != -1) LevelGun(tank);
    }
    if (m_modeTimer < 0.0f) {
        // A side other than 0 goes back to 0; from 0 the next is drawn from -1, 0 and 1. The
        // unsigned cast keeps the remainder from being negative: a draw of 5 gives 2 - 1 = 1.
        m_attackPauseSide = m_attackPauseSide != 0 ? 0 : static_cast<int>(static_cast<std::uint32_t>(RpRandom()) % 3u) - 1;
        m_modeTimer = 30.0f;
        const ScriptCell arg = IntToCell(0);
        PostAIMessage(m_owner, "AttackPauseFinished", &arg, 1);
    } else {
        m_modeTimer -= dt;
    }
    return 0;
}

// Mode 17. Nothing looks out of a tank here: the message carries 0.
int AIData::TankLookOutHandler(float dt) {
    if (!Tank(m_owner)) return 0;
    if (m_modeTimer < 0.0f) {
        const ScriptCell arg = IntToCell(0);
        PostAIMessage(m_owner, "LookOutEntityEmerged", &arg, 1);
        // Rearms the timer, so the message is repeated for as long as the mode lasts.
        m_modeTimer = 60.0f;
    } else {
        m_modeTimer -= dt;
    }
    return 0;
}

// Modes 18 and 21.
int AIData::TankPathHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    // A cursor below 1 means there is no path to follow; arrival below resets it to 0 for the same
    // reason.
    if (!tank || m_activePath.cursor < 1) return 0;
    const int length = m_activePath.astar.pathLength;
    // The length test keeps the index length - 2 inside the path array. Once set here, the reverse
    // flag is not cleared by this handler.
    if (m_activePath.finalPoint && !(m_aiFlags & kFlagReverse) && length > 1 && length <= kPathRequestEntries) {
        // The last leg runs back past the tank: back up to it.
        const PathGraphNode* second = PathGraph::GetNode(m_activePath.path[length - 2]);
        const RwV3d* forward = tank->GetForward();
        if (second && forward && Dot(Sub(m_movePoint, second->position), *forward) < 0.0f) m_aiFlags |= kFlagReverse;
    }
    // Zeroed because the result of SteerTank is not checked: if it fails, the throttle of 0 makes
    // ApplyDrive brake.
    RwV3d axis{0.0f, 0.0f, 0.0f};
    float steer = 0.0f, throttle = 0.0f;
    SteerTank(tank, &axis, &steer, &throttle, nullptr, dt);
    if (m_vehicleHalt) throttle = 0.0f;
    ApplyDrive(tank, axis, steer, throttle);
    const int r = FollowPathStep(&m_activePath);
    if (r > 0) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    } else if (r < 0 && m_activePath.coverPath) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    }
    GameEntity* target = GetTarget();
    if (!((m_aiFlags & kFlagAttack) && target && CanSeeTarget(target, true))) {
        RestTurret(tank);
        return 0;
    }
    // Overrides the drive applied above, so without the fire-on-the-move flag the tank stands
    // still while its gun is on the target.
    if (!(m_aiFlags & kFlagFireOnTheMove) && AIVehicles::IsAimedAtTarget(tank, kMainGun)) Stop(tank);
    TankAttack(tank, target, Distance(tank, target));
    return 0;
}

// Mode 19.
int AIData::TankPursueHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    if (!tank || m_activePath.cursor < 1) return 0;
    // The pursued entity is the path's end entity, which need not be the attack target. Once it is
    // gone the path is dropped.
    GameEntity* end = EntityFromHandleValue(m_activePath.endEntity);
    if (!end) {
        PostAIMessage(m_owner, "AStar_LostFollowTarget");
        m_activePath.cursor = 0;
        return 0;
    }
    GameEntity* target = GetTarget();
    const bool visible = target && CanSeeTarget(target, false);
    m_pathCheckTimer += dt;
    // Checked once per 60 of time: a pursued entity more than 1000 from the path's end point is
    // reported as moved, but only while the attack target is visible.
    if (m_pathCheckTimer > 60.0f) {
        m_pathCheckTimer = 0.0f;
        const RwV3d* there = end->GetPosition();
        if (visible && there && DistanceSquared(there, &m_activePath.endPoint) > 1000.0f * 1000.0f)
            PostAIMessage(m_owner, "AStar_TargetMoved");
    }
    RwV3d axis;
    float steer, throttle;
    if (!SteerTank(tank, &axis, &steer, &throttle, nullptr, dt)) return 0;
    ApplyDrive(tank, axis, steer, throttle);
    // With finalPoint set, no further step is taken and the pursuit counts as arrived.
    const int r = m_activePath.finalPoint ? 1 : FollowPathStep(&m_activePath);
    if (r > 0) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    } else if (r < 0 && m_activePath.coverPath) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    }
    RwV3d aim;
    float distance = 1000.0f;
    if (visible) {
        GetTankAimPoint(tank, target, &aim, false);
        distance = Distance(tank, target);
    } else {
        const RwV3d* at = tank->GetPosition();
        const RwV3d* forward = tank->GetForward();
        if (!at || !forward) return 0;
        // With nothing in sight the gun is given a point 1000 ahead of the hull, which brings the
        // turret back to the front. The pitch is then levelled toward 0 instead of that point's.
        aim = RwV3d{at->x + forward->x * 1000.0f, at->y + forward->y * 1000.0f, at->z + forward->z * 1000.0f};
    }
    float alignment, targetPitch, gunPitch;
    RwV3d turn;
    if (!AimMainGun(tank, &aim, &turn, &alignment, &targetPitch, &gunPitch, nullptr, distance)) return -1;
    if (AIActors::TurretIndex(tank) != -1) AIVehicles::TurnTurret(tank, TurnRate(turn, alignment));
    PitchGun(tank, (visible ? targetPitch : 0.0f) - gunPitch);
    return 0;
}

// Mode 20.
int AIData::TankOrientationHandler(float) {
    GameEntity* tank = Tank(m_owner);
    if (!tank) return 0;
    // A zero vector counts as already matched. This is tested before the face entity, so facing an
    // entity also needs m_matchOrientation to be nonzero.
    if (m_matchOrientation.x == 0.0f && m_matchOrientation.y == 0.0f && m_matchOrientation.z == 0.0f) {
        PostAIMessage(m_owner, "MatchedOrientation");
        return 0;
    }
    RwV3d direction = m_matchOrientation;
    if (m_aiFlags & (kFlagFaceEntity | kFlagFaceEntityAlt)) {
        GameEntity* face = EntityFromHandleValue(m_faceEntity);
        const RwV3d* there = face ? face->GetPosition() : nullptr;
        const RwV3d* at = tank->GetPosition();
        if (there && at) direction = Sub(*there, *at);
    }
    const RwV3d* forward = tank->GetForward();
    RwV3d D, F;
    if (!forward || !FlatUnit(direction, &D) || !FlatUnit(*forward, &F)) return 0;
    // Steering is full below a dot of 0.95, fades to 0.1 at 0.995 and stays there until 0.9998, so
    // the tank still creeps onto the direction. At 0.975 it is 0.5. From 0.9998 it is 0 and the
    // message is posted on each call.
    const float f = Dot(F, D);
    float l;
    if (f < 0.95f) {
        l = 0.0f;
    } else if (f < 0.995f) {
        l = (f - 0.95f) * 20.0f;
    } else if (f < 0.9998f) {
        l = 0.9f;
    } else {
        l = 1.0f;
        PostAIMessage(m_owner, "MatchedOrientation");
    }
    const float side = CrossY(F, D);
    if (side > 0.0f)
        AIVehicles::SetSteering(tank, 1.0f - l);
    else if (side < 0.0f)
        AIVehicles::SetSteering(tank, l - 1.0f);
    return 0;
}

// Mode 22.
int AIData::TankDriveToGoalHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    const RwV3d* at = tank ? tank->GetPosition() : nullptr;
    if (!at) return 0;
    const RwV3d D{m_goalPoint.x - at->x, 0.0f, m_goalPoint.z - at->z};
    // The timer serves as a first-call mark: the choice to reverse is made once, and the large
    // value keeps a later call from switching direction halfway.
    if (m_modeTimer <= 0.0f) {
        const RwV3d* forward = tank->GetForward();
        if (forward && D.x * forward->x + D.z * forward->z < 0.0f) m_aiFlags |= kFlagReverse;
        m_modeTimer = 1000000.0f;
    }
    RwV3d axis;
    float steer, throttle;
    if (!SteerTank(tank, &axis, &steer, &throttle, &m_goalPoint, dt)) return 0;
    if (m_vehicleHalt) throttle = 0.0f;
    // Drives at half throttle at most, and not at all while the steering is 0.5 or more, so the
    // tank turns before it moves off.
    throttle = std::fabs(steer) < 0.5f ? throttle * 0.5f : 0.0f;
    ApplyDrive(tank, axis, steer, throttle);
    if (D.x * D.x + D.z * D.z < m_arriveRadius * m_arriveRadius)
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    else
        RestTurret(tank);
    return 0;
}

// Mode 23.
int AIData::TankSplineHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    if (!tank) return 0;
    FollowSpline(dt, m_modeDistance, 0.0f);
    RwV3d axis;
    float steer, throttle;
    if (!SteerTank(tank, &axis, &steer, &throttle, nullptr, dt)) return 0;
    ApplyDrive(tank, axis, steer, throttle);
    GameEntity* target = GetTarget();
    if ((m_aiFlags & kFlagAttack) && target && CanSeeTarget(target, true)) {
        // Only a target that is not on foot stops the tank, either by the stop-to-fire flag or
        // once the main gun is on it.
        if (!(m_aiFlags & kFlagFireOnTheMove) && !OnFoot(target) &&
            ((m_aiFlags & kFlagStopToFire) || AIVehicles::IsAimedAtTarget(tank, kMainGun))) {
            Stop(tank);
            // Also skips MatchLeaderSpeed below, which would otherwise go on adjusting a tank that
            // was just stopped.
            throttle = 0.0f;
        }
        TankAttack(tank, target, Distance(tank, target));
    } else {
        RestTurret(tank);
    }
    // Comes last so that a halt overrides the drive set above, while steering and firing carry on.
    if (m_vehicleHalt) {
        AIVehicles::SetThrottle(tank, 0.0f);
        AIVehicles::SetBrake(tank, 1);
        return 0;
    }
    if (throttle != 0.0f && EntityFromHandleValue(m_faceEntity)) MatchLeaderSpeed(tank, throttle);
    return 0;
}

// Modes 24 and 25.
int AIData::TankFlankHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    GameEntity* target = GetTarget();
    const RwV3d* there = target ? target->GetPosition() : nullptr;
    if (!tank || !there) return 0;
    const float dT = Distance(tank, target);
    const float R = AIVehicles::AIRangeNear(tank);
    // Plans again when the target gets inside R, unless the tank is already backing away, or when
    // it has moved 1500 from where the plan was made.
    if ((dT < R && !(m_aiFlags & kFlagReverse)) || DistanceSquared(there, &m_flankTargetPos) > kFlankRetarget2) {
        m_activePath.cursor = 0;
        m_flankPointFound = 0;
    }
    if (m_activePath.cursor < 1) {
        // A flank point was found but no path is active, either because the posted request has not
        // yet produced one or because it was dropped. Until the timer runs out the tank turns on
        // the spot and attacks instead of searching on each call.
        if (m_flankPointFound && m_modeTimer >= 0.0f) {
            m_modeTimer -= dt;
            if (!AIVehicles::IsAimedAtTarget(tank, kMainGun)) {
                RwV3d axis;
                float steer, throttle;
                if (SteerTank(tank, &axis, &steer, &throttle, there, dt)) ApplySteering(tank, axis, steer);
            }
            TankAttack(tank, target, dT);
            return 0;
        }
        int found = 0;
        // Too close, it first looks for room behind and backs into it. If no node is found there,
        // it falls through to an ordinary flank driven forwards.
        if (dT < R && FindFlankPoint(tank, target, true)) {
            m_aiFlags |= kFlagReverse;
            found = 1;
        }
        if (!found && FindFlankPoint(tank, target, false)) {
            m_aiFlags &= ~kFlagReverse;
            found = 1;
        }
        m_flankPointFound = found;
        // The reference for the 1500 check at the top; stored even when no point was found.
        m_flankTargetPos = *there;
        m_modeTimer = kFlankPlanTime;
    } else {
        // Gun on the target and range at least R: attack without a new drive order or path step on
        // this call.
        if (AIVehicles::IsAimedAtTarget(tank, kMainGun) && !(dT < R)) {
            TankAttack(tank, target, dT);
            return 0;
        }
        RwV3d axis{0.0f, 0.0f, 0.0f};
        float steer = 0.0f, throttle = 0.0f;
        SteerTank(tank, &axis, &steer, &throttle, nullptr, dt);
        if (m_vehicleHalt) {
            throttle = 0.0f;
            const RwV3d* v = tank->GetVelocity();
            const RwV3d* at = tank->GetPosition();
            // Halted while moving away from the path's end: the path is given up, so the next call
            // plans afresh.
            if (v && at && Dot(*v, Sub(m_activePath.endPoint, *at)) < 0.0f) {
                m_activePath.cursor = 0;
                m_flankPointFound = 0;
            }
        }
        ApplyDrive(tank, axis, steer, throttle);
        // The halt branch may have just cleared the cursor, so it is tested again before the path
        // is stepped.
        if (m_activePath.cursor >= 1 && FollowPathStep(&m_activePath) > 0) {
            m_activePath.cursor = 0;
            m_flankPointFound = 0;
        }
    }
    TankAttack(tank, target, dT);
    return 0;
}

// Mode 33.
int AIData::StationaryFlankHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    GameEntity* target = GetTarget();
    const RwV3d* there = target ? target->GetPosition() : nullptr;
    if (!tank || !there) return 0;
    if (DistanceSquared(there, &m_flankTargetPos) > kFlankRetarget2) m_flankPointFound = 0;
    // Searches again when there is no plan, when the plan's time has run out, or when the target
    // has moved too far. Driving is left to whatever the posted message starts; this handler only
    // turns and fires.
    if (!m_flankPointFound || m_modeTimer < 0.0f) {
        const bool found = FindFlankPoint(tank, target, false);
        if (found) m_aiFlags &= ~kFlagReverse;
        m_flankPointFound = found ? 1 : 0;
        m_flankTargetPos = *there;
        m_modeTimer = kFlankPlanTime;
    } else {
        m_modeTimer -= dt;
        if (!AIVehicles::IsAimedAtTarget(tank, kMainGun)) {
            RwV3d axis;
            float steer, throttle;
            if (SteerTank(tank, &axis, &steer, &throttle, there, dt)) ApplySteering(tank, axis, steer);
        }
    }
    TankAttack(tank, target, Distance(tank, target));
    return 0;
}

// Mode 26.
int AIData::TankAttackFromCoverHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    GameEntity* target = GetTarget();
    const RwV3d* at = tank ? tank->GetPosition() : nullptr;
    if (!at || !target) return 0;
    const float dT = Distance(tank, target);
    // With the gun on target and the range at least R, neither the drive nor the path is touched
    // on this call.
    if (AIVehicles::IsAimedAtTarget(tank, kMainGun) && !(dT < AIVehicles::AIRangeNear(tank))) {
        TankAttack(tank, target, dT);
        return 0;
    }
    RwV3d axis{0.0f, 0.0f, 0.0f};
    float steer = 0.0f, throttle = 0.0f;
    bool steered = false;
    if (m_activePath.cursor < 1) {
        if (m_currentCover) {
            // Without a path, the tank drives back when it is more than 200 from its cover point.
            // Nearer than that it only turns, if at all.
            if (DistanceSquared(at, &m_currentCover->position) > 200.0f * 200.0f) {
                steered = SteerTank(tank, &axis, &steer, &throttle, &m_currentCover->position, dt);
            } else if (m_orientToCover) {
                const RwV3d facing = CoverNodeFacing(m_currentCover);
                // A point 1000 out along the cover's facing turns the steering into a heading; the
                // throttle is zeroed so the tank does not drive to it.
                const RwV3d ahead{m_currentCover->position.x + facing.x * 1000.0f, m_currentCover->position.y,
                                  m_currentCover->position.z + facing.z * 1000.0f};
                steered = SteerTank(tank, &axis, &steer, &throttle, &ahead, dt);
                throttle = 0.0f;
            }
        }
    } else {
        steered = SteerTank(tank, &axis, &steer, &throttle, nullptr, dt);
        // Any end of the path, arrival or cover point, just clears it; no message is posted,
        // unlike in the path modes.
        if (FollowPathStep(&m_activePath) != 0) m_activePath.cursor = 0;
    }
    // When nothing was steered, no drive order is given, not even a brake.
    if (steered) {
        if (m_vehicleHalt) throttle = 0.0f;
        ApplyDrive(tank, axis, steer, throttle);
    }
    TankAttack(tank, target, dT);
    return 0;
}

// Mode 27.
int AIData::TankHoldAndFireHandler(float) {
    GameEntity* tank = Tank(m_owner);
    if (!tank) return 0;
    GameEntity* target = GetTarget();
    if (target) {
        Stop(tank);
        // The distance passed is not used by TankAttack. If there is no target or the attack is
        // refused, the rates below hold turret and gun still.
        if (TankAttack(tank, target, 1000000.0f)) return 0;
    }
    AIVehicles::TurnTurret(tank, 0.0f);
    AIVehicles::TiltGun(tank, 0.0f);
    return 0;
}

// Mode 28.
int AIData::TankFaceTargetHandler(float dt) {
    GameEntity* tank = Tank(m_owner);
    GameEntity* target = GetTarget();
    const RwV3d* there = target ? target->GetPosition() : nullptr;
    if (!tank || !there) return 0;
    const RwV3d point = *there;
    RwV3d axis;
    float steer, throttle;
    if (!SteerTank(tank, &axis, &steer, &throttle, &point, dt)) return 0;
    ApplySteering(tank, axis, steer);
    // The throttle is applied but the brake is not touched, so the tank may also advance on the
    // target as it turns.
    AIVehicles::SetThrottle(tank, throttle);
    return 0;
}

// Mode 29: a refused shot does not count.
int AIData::FireWeaponHandler(float) {
    GameEntity* tank = Tank(m_owner);
    if (!tank || m_fireCount == 0) return 0;
    if (!AIVehicles::FireWeapon(tank, m_fireWeaponArg, nullptr)) return 0;
    // At most one shot per call: a count of 3 needs three accepted shots, and the message goes out
    // with the third.
    if (--m_fireCount == 0) PostAIMessage(m_owner, "FireWeaponCompleted");
    return 0;
}
