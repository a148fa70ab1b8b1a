/*
 * Pulls an entity's frame back along its last move when a raised line over that move hits the
 * world. The line query gives the hit point, which is projected on the move to find the share of
 * it to keep.
 */
#include "singleplayer/entities/tunnel_check.h"

#include "platform/rw/rw_frame.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace SinglePlayer {

namespace {
constexpr float kRaise = 80.0f;
constexpr float kStopShort = 10.0f;
constexpr float kMoved = 0.01f;
}  // namespace

bool StopAtWall(GameEntity* entity, RwFrame* frame, const RwV3d& previous, const RwV3d& now) {
    if (!entity || !frame || !(entity->m_queryMask & kStepCheckBit)) return false;
    const RwV3d d{now.x - previous.x, now.y - previous.y, now.z - previous.z};
    const RwV3d& v = entity->m_move.m_velocity;
    const bool moved = std::fabs(d.x) > kMoved || std::fabs(d.y) > kMoved || std::fabs(d.z) > kMoved;
    if (!moved && v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return false;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An entity with velocity but no displacement gets this far, and the length is divided by
    // below.
    if (!(length > 0.0f)) return false;
    // Both ends are raised equally, so the line stays parallel to the move and the hit can be
    // measured along it.
    const RwV3d from{previous.x, previous.y + kRaise, previous.z};
    const RwV3d to{now.x, now.y + kRaise, now.z};
    RwV3d hit{};
    if (!WorldLineQuery(&from, &to, &hit, nullptr, EntityCollisionMask(entity), 0, 1)) return false;
    // Where along the move the stop lies; short of the start it stays at the start.
    const float along = (hit.x - from.x) * d.x / length + (hit.y - from.y) * d.y / length + (hit.z - from.z) * d.z / length;
    // For a move of 100 with the hit at 60, keep is (60 - 10) / 100 = 0.5 and the frame goes back
    // 50; a hit at 5 gives 0, the full way back.
    const float keep = std::fmax(along - kStopShort, 0.0f) / length;
    if (keep >= 1.0f) return false;
    const RwV3d back{-d.x * (1.0f - keep), -d.y * (1.0f - keep), -d.z * (1.0f - keep)};
    RwFrameTranslate(frame, &back, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
    return true;
}

}  // namespace SinglePlayer
