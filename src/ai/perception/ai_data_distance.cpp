/*
 * Measures the distances behind an AI's distance checks: its followed spline point or current
 * cover against an entity, those two points against each other, and its owner against the point it
 * defends. Each method first requires both ends to exist, then lets Band store the distance and
 * test its square. False therefore means out of band, outside the height window or nothing to
 * measure; in the last two cases the caller's distance is left untouched.
 */
#include "ai/controller/ai_data.h"

#include "ai/paths/path_graph_node.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr float kPlayerDrop = 120.0f;
constexpr float kWindowBelow = 125.0f;
constexpr float kWindowAbove = 200.0f;

// The entity's frame position, a player's taken 120 lower.
bool MeasuredPosition(GameEntity* e, RwV3d* out) {
    const RwMatrix* ltm = e ? e->GetRootLTM() : nullptr;
    if (!ltm) return false;
    *out = ltm->pos;
    if (e->KindWord() & 0x10u) out->y -= kPlayerDrop;
    return true;
}

// For a reference height of 100 the window runs from -25 to 300, both ends included.
bool InWindow(float height, float reference) {
    return height >= reference - kWindowBelow && height <= reference + kWindowAbove;
}

// The distance is written even when it is out of band. The limits are squared: min2 10000 and max2
// 250000 mean 100 to 500.
bool Band(const RwV3d& a, const RwV3d& b, bool horizontal, float* d, float min2, float max2) {
    const float dx = a.x - b.x, dy = horizontal ? 0.0f : a.y - b.y, dz = a.z - b.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d) *d = std::sqrt(d2);
    return d2 >= min2 && d2 <= max2;
}

}  // namespace

bool AIData::SplinePointToEntityDistance(float* d, GameEntity* e, bool heightWindow, float min2, float max2) {
    RwV3d at;
    if (!IsFollowingOnSpline(nullptr) || !MeasuredPosition(e, &at)) return false;
    if (heightWindow && !InWindow(at.y, m_followPoint.y)) return false;
    return Band(at, m_followPoint, false, d, min2, max2);
}

bool AIData::SplinePointToCoverDistance(float* d, bool heightWindow, float min2, float max2) {
    if (!IsFollowingOnSpline(nullptr) || !m_currentCover) return false;
    const RwV3d& cover = m_currentCover->position;
    if (heightWindow && !InWindow(cover.y, m_followPoint.y)) return false;
    return Band(cover, m_followPoint, false, d, min2, max2);
}

bool AIData::OwnerToDefendPointDistance(float* d, float min2, float max2) {
    RwV3d at;
    if (!(m_aiFlags & kFlagDefendArea) || !MeasuredPosition(m_owner, &at)) return false;
    // One nonzero height limit is enough to drop the height difference, so only x and z count.
    const bool cylinder = m_defendHeightAbove != 0.0f || m_defendHeightBelow != 0.0f;
    return Band(m_defendCentre, at, cylinder, d, min2, max2);
}

bool AIData::CoverToEntityDistance(float* d, GameEntity* e, bool heightWindow, float min2, float max2) {
    RwV3d at;
    if (!m_currentCover || !MeasuredPosition(e, &at)) return false;
    const RwV3d& cover = m_currentCover->position;
    if (heightWindow && !InWindow(at.y, cover.y)) return false;
    return Band(cover, at, false, d, min2, max2);
}
