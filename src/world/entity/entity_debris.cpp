// The debris tumble of a destroyed object.

#include "core/heap_layer.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/crt_random.h"
#include "world/entity/debris_record.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kGravity = 981.0f;
constexpr float kSpin = 0.175f;
constexpr float kSettledUp = 0.9995f;
constexpr float kUprightForDebris = 0.85f;
constexpr float kMaxBounceSpin = 5.0f;

// One of a thousand steps from 0 to 0.999, so 1 is never returned.
float Unit() { return static_cast<float>(CrtRand() % 1000) / 1000.0f; }

// Uniform in [-w, w).
float Spread(float w) { return Unit() * 2.0f * w - w; }

// No tumble for characters, vehicles and the other self-moving classes.
bool IsTumblingClass(std::uint32_t kind) {
    // The mask drops the low four bits and those above bit 25, so kinds differing only there are
    // treated alike.
    switch (kind & 0x3FFFFF0u) {
        case eKindSoldier: case eKindVehicle: case eKindTank: case 0x200000: case eKindShrimp: case eKindGimpVehicle:
        case 0x2000000:
            return false;
        default: return true;
    }
}

}  // namespace

DebrisRecord* DebrisCreate(const RwMatrix* start, float size, float minimum, float ground) {
    auto* d = static_cast<DebrisRecord*>(MemAlloc(sizeof(DebrisRecord)));
    if (!d) return nullptr;
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    // For size 0.85 this lies between 0.51 and about 1.19; the minimum only matters for very small
    // sizes.
    const float a = std::max(size * (0.6f + 0.8f * Unit()), minimum);
    const float w = kSpin * a * 1.5f;
    d->angularVelocity.x = Spread(w);
    d->angularVelocity.y = Spread(w);
    d->angularVelocity.z = Spread(w);
    d->start = *start;
    d->angles = RwV3d{0.0f, 0.0f, 0.0f};
    d->verticalSpeed = 2.0f * a * 1.5f * 100.0f;
    d->groundHeight = ground;
    return d;
}

int DebrisStep(DebrisRecord* d, RwMatrix* m) {
    // A FrameTime of 1 stands for 16.67 milliseconds, giving s of about 0.0167 seconds.
    const float s = FrameTime * 16.666666f / 1000.0f;
    d->angles.x += d->angularVelocity.x * s;
    d->angles.y += d->angularVelocity.y * s;
    d->angles.z += d->angularVelocity.z * s;
    d->verticalSpeed -= kGravity * s;

    Matrix44 euler;
    MatrixFromEuler(&euler, &d->angles, nullptr);
    RwMatrix spin;
    RwMatrixSetIdentity(&spin);
    spin.right = RwV3d{euler.m[0][0], euler.m[0][1], euler.m[0][2]};
    spin.up = RwV3d{euler.m[1][0], euler.m[1][1], euler.m[1][2]};
    spin.at = RwV3d{euler.m[2][0], euler.m[2][1], euler.m[2][2]};
    // The multiplication overwrites the whole matrix, so the position is saved first; x and z are
    // put back unchanged and only the height moves.
    const RwV3d previous = m->pos;
    // The orientation is rebuilt from the start matrix and the summed angles each frame, so
    // rounding errors don't pile up in the matrix.
    RwMatrixMultiply(m, &spin, &d->start);
    m->pos.x = previous.x;
    m->pos.z = previous.z;
    m->pos.y = previous.y + d->verticalSpeed * s;
    if (m->pos.y >= d->groundHeight) return 1;

    // A bounce: half the speed back, the tilt swung back toward upright.
    m->pos.y = d->groundHeight;
    d->verticalSpeed = std::fabs(d->verticalSpeed) * 0.5f;
    // The flight time of the coming hop. Landing at 255 units per second leaves 127.5, so t is
    // about 0.26 and 1.5 / t, about 5.8, is capped at 3. The zero case is replaced to avoid a
    // division by zero.
    float t = d->verticalSpeed * 2.0f / kGravity;
    if (t == 0.0f) t = 0.1f;
    const float back = std::min(1.5f / t, 3.0f);
    d->angularVelocity.x = -d->angles.x * back;
    d->angularVelocity.z = -d->angles.z * back;
    d->angularVelocity.y = Spread(kSpin);
    // With back at 3, a tilt of 2 radians asks for a spin of 6, above the limit, so a random part
    // of half the tilt is used, between 0 and -1.
    if (std::isnan(d->angularVelocity.x) || std::fabs(d->angularVelocity.x) > kMaxBounceSpin)
        d->angularVelocity.x = Unit() * (-d->angles.x * 0.5f);
    if (std::isnan(d->angularVelocity.z) || std::fabs(d->angularVelocity.z) > kMaxBounceSpin)
        d->angularVelocity.z = Unit() * (-d->angles.z * 0.5f);

    // Settling is tested only on a ground hit, and needs the up axis within about 1.8 degrees of
    // vertical. The cross products then rebuild an orthonormal matrix that keeps the heading.
    if (m->up.y > kSettledUp) {
        m->up = RwV3d{0.0f, 1.0f, 0.0f};
        RwV3d right;
        RwV3dCrossProduct(&right, &m->up, &m->at);
        RwV3dNormalize(&m->right, &right);
        RwV3d at;
        RwV3dCrossProduct(&at, &m->right, &m->up);
        RwV3dNormalize(&m->at, &at);
        return 0;
    }
    return 1;
}

bool GameEntity::CanStartDebris() {
    if (!m_debrisAllowed || !IsTumblingClass(KindWord())) return false;
    const RwMatrix* m = GetRootLTM();
    // The absolute value lets an upside-down object pass too; the limit is about 32 degrees from
    // the vertical.
    return m && std::fabs(m->up.y) >= kUprightForDebris;
}

void GameEntity::StartDebris() {
    if (m_debris || !CanStartDebris()) return;
    const RwMatrix* local = RwFrameGetMatrix(GetRootFrame());
    const float size = 0.75f + 0.2f * Unit();
    // The local height serves as ground because DebrisStep moves the same local matrix. If
    // allocation fails m_debris stays null and no tumble runs.
    m_debris = DebrisCreate(local, size, 0.01f, local->pos.y);
}

void GameEntity::UpdateDebris() {
    RwFrame* frame = GetRootFrame();
    if (!m_debris || !frame) return;
    if (!DebrisStep(m_debris, RwFrameGetMatrix(frame))) {
        MemFree(m_debris);
        m_debris = nullptr;
    }
    // The matrix was edited in place, so the frame must be told, also on the last step, which
    // straightens it.
    RwFrameUpdateObjects(frame);
}
