// An animated object toppled by a vehicle: it tilts away from the attacker
// faster and faster, bounces twice where the ground stops it and comes to
// rest, throwing dust from its particle attach points.

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_services.h"
#include "world/entity/topple_records.h"
#include "world/collision/world_collision_query.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The record's eleven words.
struct ToppleState {
    RwV3d direction;
    RwV3d axis;
    float angle;  // degrees
    float speed;  // degrees per frame
    float acceleration;
    float spin;  // degrees per frame
    std::int32_t bounces;
};
// Read and Write copy the whole struct to and from the record's words, so its size must match them
// exactly. A field added here needs the same room in ToppleRecord.
static_assert(sizeof(ToppleState) == sizeof(ToppleRecord::words), "the topple state fills the record's words");

// The caller gets a copy, so a change to the state lasts only if Write puts it back in the record.
ToppleState Read(const ToppleRecord* r) {
    ToppleState s;
    std::memcpy(&s, r->words, sizeof s);
    return s;
}

void Write(ToppleRecord* r, const ToppleState& s) { std::memcpy(r->words, &s, sizeof s); }

constexpr GodID kToppleSound{0x0E5E8875, 0xB3311AEF};
constexpr std::uint32_t kDustParticles = 0x09743E24;
constexpr std::uint32_t kCrashParticles = 0xC9D05219;
constexpr float kMaxTiltSpeed = 8.0f;
constexpr float kGroundReach = 50.0f;

// The range is cut into 10000 steps and high itself is not reached. From -1.5 to 1.5, a remainder
// of 5000 gives 0 and 9999 gives 1.4997.
float RandomIn(float low, float high) {
    return low + (high - low) * static_cast<float>(RpRandom() % 10000) / 10000.0f;
}

RwV3d Normalised(const RwV3d& v) {
    RwV3d out;
    RwV3dNormalize(&out, &v);
    return out;
}

// Runs as the entity's frame callback: it advances the stored speed and angle, tests for the
// ground, then turns the root frame by this frame's share. Without a record or a frame it does
// nothing.
void ToppleFrame(GameEntity* entity, void*, std::int32_t) {
    auto* e = static_cast<AnimatedBGEntity*>(entity);
    ToppleRecord* record = e->GetToppleRecord();
    RwFrame* frame = e->GetRootFrame();
    if (!record || !frame) return;
    ToppleState s = Read(record);
    // The acceleration itself grows by 5 percent a frame. From rest at 0.0125 the speed is 0.0125,
    // then 0.025625, and the angle after two frames is 0.038125 degrees.
    s.speed += s.acceleration;
    s.acceleration *= 1.05f;
    s.speed = std::min(s.speed, kMaxTiltSpeed);
    s.angle += s.speed;

    RpAtomic* proxy = e->m_worldAtomic.Get();
    const float radius = proxy ? RpAtomicGetBoundingSphere(proxy)->radius : e->m_halfHeight;
    const RwMatrix* m = RwFrameGetMatrix(frame);
    // The point tested against the ground lies one radius along the object's up axis, taken from
    // the matrix before this frame's turn.
    const RwV3d top{m->pos.x + m->up.x * radius, m->pos.y + m->up.y * radius, m->pos.z + m->up.z * radius};
    // A rebound has a negative speed, so landing is not tested until the acceleration has made the
    // speed positive again. Without this the top, still near the ground, would use up the bounces
    // on the next frames.
    if (s.speed > 0.0f) {
        GroundHeightResult ground;
        const float d = FindGroundHeight(&top, &ground, kGroundReach);
        const bool found = d != kNoGroundHeight;
        // Where no ground is found the angle decides instead, so an object tipping over an edge
        // still stops once past 90 degrees.
        const bool landed = found ? std::fabs(d) <= kGroundReach : s.angle > 90.0f;
        if (landed && s.bounces > 0) {
            --s.bounces;
            s.angle = 90.0f;
            s.acceleration *= 0.2f;
            // Each bounce keeps a fifth of the speed, reversed: 8 becomes -1.6. The acceleration
            // stays positive and so brings the object down again.
            s.speed = -0.2f * s.speed;
            s.spin = RandomIn(-1.5f, 1.5f);
        } else if (landed) {
            // The third landing finds no bounces left and ends the motion. The record is given
            // back here, and the return skips the Write below, which would fill the released words
            // again.
            e->SetFrameCallback(nullptr, nullptr, 0);
            e->SetCollidable(0);
            record->inUse = 0;
            record->one = 1;
            record->index = -1;
            std::memset(record->words, 0, sizeof record->words);
            e->SetToppleRecord(nullptr);
            return;
        }
    }
    Write(record, s);
    // m points into the live frame, so the position is copied before the turns. The spin is
    // combined after the frame's matrix and would swing the object round the world origin;
    // SetPosition puts it back.
    const RwV3d position = m->pos;
    RwFrameRotate(frame, &m->up, s.spin, rwCOMBINEPOSTCONCAT);
    RwFrameRotate(frame, &s.axis, s.speed, rwCOMBINEPRECONCAT);
    e->SetPosition(&position);
}

}  // namespace

int AnimatedBGEntity::GetToppleState() { return m_topple ? m_topple->one : 0; }

// Mode 1 starts a topple and another mode only removes the callback. The result is 0 when a topple
// record is already held or none is free, 2 when the attacker or a needed vector is missing, and
// otherwise 1.
int AnimatedBGEntity::SetUpdateHook(int mode, void* a, std::uint32_t b) {
    if (mode != 1) {
        SetFrameCallback(nullptr, nullptr, 0);
        return 1;
    }
    if (m_topple) return 0;
    ToppleRecord* record = ToppleRecordAcquire(ToppleRecords(), kToppleRecordCount);
    if (!record) return 0;
    SetToppleRecord(record);
    const EntityServices& services = GetEntityServices();
    GameEntity* attacker = services.aiObjectOwner ? services.aiObjectOwner(b) : nullptr;
    const RwV3d* at = GetPosition();
    const RwV3d* from = attacker ? attacker->GetPosition() : nullptr;
    const RwV3d* up = attacker ? attacker->GetUp() : nullptr;
    if (!attacker || !at || !from || !up) return 2;

    ToppleState s{};
    s.bounces = 2;
    s.acceleration = 0.0125f;
    RwV3d* local = GetLocalPosition();
    s.direction = Normalised(RwV3d{at->x - from->x, local ? local->y : at->y, at->z - from->z});
    RwV3d axis;
    // The tilt axis is square to the attacker's up vector and the push. Up (0,1,0) with a push
    // along (0,0,1) gives the axis (1,0,0).
    RwV3dCrossProduct(&axis, up, &s.direction);
    s.axis = Normalised(axis);
    s.speed = 0.0f;

    if (attacker->AsVehicleEntity()) {
        const RwV3d* v = attacker->GetVelocity();
        // A faster vehicle gives a quicker fall: a speed of 20 starts with 0.025, while one below
        // 5 keeps the 0.0125 set above.
        const float r = v ? std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) : 0.0f;
        if (r > 5.0f && r < 12.0f) s.acceleration = 0.0175f;
        if (r > 12.0f && r < 25.0f) s.acceleration = 0.025f;
        if (r > 25.0f) s.acceleration = 0.035f;
        SetCollidable(0);
        SetFrameCallback(ToppleFrame, a, static_cast<std::int32_t>(b));
        if (services.playSoundAt) services.playSoundAt(kToppleSound, 64, local ? local : at);
        if (services.attachParticleSpawner) {
            // Between 3 and 8 of the points 1 to 10, each once.
            bool used[11] = {};
            const int n = 3 + static_cast<int>(RpRandom() % 6);
            for (int k = 0; k < n; ++k) {
                // A point already used moves on to the next, with 10 wrapping to 1. At most 8 of
                // the 10 are taken, so the search finds a free one.
                int point = 1 + static_cast<int>(RpRandom() % 10);
                while (used[point]) point = point % 10 + 1;
                used[point] = true;
                services.attachParticleSpawner(this, kDustParticles, point, 20 + static_cast<int>(RpRandom() % 21), 6);
            }
            services.attachParticleSpawner(this, kCrashParticles, 11, 1, 30);
        }
    }
    Write(record, s);
    return 1;
}
