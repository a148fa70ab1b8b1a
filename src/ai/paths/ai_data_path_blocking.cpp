// Path blocking: the probe ahead of a walking controller, the blocked and
// unblocked reports to its script, and the friendly soldier in the way that
// is asked to move every frame.

#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_v3d_ops.h"
#include "script/vm/script_cell.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"

#include <cmath>
#include <cstdint>

using rwmath::Dot;
using rwmath::operator-;

namespace {

// While this is set, a new block is also recorded as having happened during strafing.
constexpr std::uint32_t kFlagStrafe = 0x8000;
// Without this flag the two strafe reports only clear the blocked state and post nothing.
constexpr std::uint32_t kFlagStrafeStep = 0x800000;
// Switches the probe to m_blockedNotice instead of m_pathBlocked and lets NoticeOnlySkips filter
// what it meets.
constexpr std::uint32_t kFlagBlockNotice = 0x2000000;
constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr std::uint8_t kAtomicNoQueries = 0x8;
constexpr std::uint32_t kBlockingKinds = eKindPlayer | eKindSoldier | eKindDog;
// Larger than any real hit distance, so the first accepted hit becomes the nearest.
constexpr float kNoHit = 1e37f;
// Frames a soldier in the way is left alone before it is asked to move.
constexpr float kBlockingWait = 0.0f;

// The way an AI walking a path is heading: its segment direction, or the
// direction to its steering point, normalised; zero when it has none.
RwV3d WalkDirection(const AIData* ai) {
    RwV3d d = ai->m_keepPath ? ai->m_activePath.segmentDir : RwV3d{0.0f, 0.0f, 0.0f};
    if (!ai->m_keepPath) {
        const RwV3d* at = ai->GetOwner() ? ai->GetOwner()->GetPosition() : nullptr;
        if (at) d = ai->m_movePoint - *at;
    }
    const float l2 = Dot(d, d);
    // Written as a negated comparison so that NaN is rejected together with lengths up to 0.0001,
    // before the division below.
    if (!(l2 > 1e-8f)) return RwV3d{0.0f, 0.0f, 0.0f};
    const float s = 1.0f / std::sqrt(l2);
    return RwV3d{d.x * s, d.y * s, d.z * s};
}

// Carries one check's inputs and its best hit through the intersection callback's data pointer.
// The examined fields keep the last entity's facing test, since several atomics can belong to one
// entity.
struct BlockProbe {
    AIData* ai = nullptr;
    GameEntity* owner = nullptr;
    GameEntity* pathEnd = nullptr;
    GameEntity* hit = nullptr;
    GameEntity* examined = nullptr;
    float examinedDistance2 = 0.0f;
    bool examinedInFront = false;
    float nearest = kNoHit;
    RpAtomic* hitAtomic = nullptr;
    RwV3d direction{0.0f, 0.0f, 0.0f};
    bool noticeOnly = false;
};

// True means the entity is ignored. Players count; entities without a controller and those in or
// heading for cover do not. The rest are ignored only when there is an anchor, the path's end
// entity or else the followed one, whose defend area they do not share.
bool NoticeOnlySkips(const BlockProbe& p, GameEntity* e) {
    if (e->AsPlayerEntity()) return false;
    AIData* other = e->GetAIController();
    if (!other) return true;
    if (other->IsInCover() || other->IsMovingToCover()) return true;
    GameEntity* anchor = p.pathEnd ? p.pathEnd : EntityFromHandleValue(p.ai->m_followed);
    return anchor && !other->SharesDefendAreaWith(anchor);
}

// Each exit returns the atomic because a null return would end the RenderWare iteration, and a
// nearer blocker may still follow.
RpAtomic* BlockingAtomic(RpIntersection* in, RpWorldSector*, RpAtomic* atomic, RwReal distance, void* data) {
    auto& p = *static_cast<BlockProbe*>(data);
    if (!IsAtomicFlagSet(atomic) || (AtomicGetCollisionFlags(atomic) & kAtomicNoQueries)) return atomic;
    GameEntity* e = AtomicGetOwnerEntity(atomic);
    // The entity the path leads to is no obstacle to reaching it.
    if (!e || e == p.owner || e == p.pathEnd) return atomic;
    if (!e->HasState(eEntityCollision) || e->HasState(eEntityDestroyPending)) return atomic;
    if (p.noticeOnly && NoticeOnlySkips(p, e)) return atomic;
    const std::uint32_t kind = e->KindWord();
    if (!(kind & kBlockingKinds)) return atomic;
    const bool character = (kind & (eKindSoldier | eKindDog)) != 0;
    float t = distance;
    bool met = true;
    // The order matters: a soldier in mode 1 is traced as a character and never reaches the hit
    // box test. An entity matching no branch keeps the atomic's own distance and counts as met.
    if (e->m_hitTestMode == 2) {
        met = e->IntersectRay(3, in, &t, nullptr) != 0;
    } else if (e->m_hitTestMode == 0 || character) {
        met = e->TraceRay(1, &in->t.line, &t, 1.5f) != 0;
    } else if (e->m_hitTestMode == 1) {
        met = e->TestHitBoxes(1, &in->t.line, &t, nullptr) != -1 && t >= 0.0f;
    }
    if (!met) return atomic;
    if (e != p.examined) {
        const RwV3d* at = e->GetPosition();
        const RwV3d* from = p.owner->GetPosition();
        const RwV3d d = at && from ? *at - *from : RwV3d{0.0f, 0.0f, 0.0f};
        p.examined = e;
        p.examinedDistance2 = Dot(d, d);
        // Positive means less than 90 degrees off the heading; a missing position leaves d at
        // zero, which counts as not in front.
        p.examinedInFront = Dot(d, p.direction) > 0.0f;
    }
    if (!p.examinedInFront) return atomic;
    if (t < p.nearest) {
        // An AI walking toward the owner steps aside by itself.
        if (AIData* other = e->GetAIController(); other && other->m_activePath.cursor > 0) {
            const RwV3d w = WalkDirection(other);
            // Below -0.5 the headings are more than 120 degrees apart. Head-on gives -1 and is
            // ignored; a crossing walker gives 0 and still blocks, as does one with no direction.
            if (Dot(w, p.direction) < -0.5f) return atomic;
        }
        p.hit = e;
        p.nearest = t;
        p.hitAtomic = atomic;
    }
    return atomic;
}

// Neither side 0 or 4, and the sides differ.
bool AreEnemies(const GameEntity* a, const GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != sb && sa != 0 && sb != 0 && sa != 4 && sb != 4;
}

}  // namespace

// Unblocking also forgets the blocker, which stops UpdateBlockingEntity from messaging it.
void AIData::SetPathBlocked(int blocked) {
    m_pathBlocked = blocked;
    if (!blocked) {
        m_blockingEntity = 0;
        m_blockedWhileStrafing = 0;
    } else {
        m_blockedWhileStrafing = (m_aiFlags & kFlagStrafe) ? 1 : 0;
    }
}

void AIData::SetBlockingEntity(GameEntity* entity) {
    if (entity && entity->AsPlayerEntity()) entity = nullptr;
    // A stale handle also resolves to null, so a null entity returns early only if the stored
    // handle is already 0; otherwise the handle still has to be cleared.
    if (EntityFromHandleValue(m_blockingEntity) == entity && (entity || !m_blockingEntity)) return;
    m_blockingTime = 0.0f;
    StoreEntityHandle(&m_blockingEntity, entity);
}

// The first report posts the message and answers 0; repeats answer the stored state without
// posting. If a notice is already active, the block is recorded silently because the script has
// been told.
int AIData::OnStrafeBlocked(GameEntity* blocker) {
    if (!(m_aiFlags & kFlagStrafeStep)) {
        SetPathBlocked(0);
        return 0;
    }
    if (m_pathBlocked) return m_pathBlocked;
    SetPathBlocked(1);
    if (!m_blockedNotice) {
        PostAIMessage(m_owner, "AStar_PathBlocked");
        SetBlockingEntity(blocker);
        return 0;
    }
    return m_blockedNotice;
}

int AIData::OnStrafeUnblocked() {
    if (!(m_aiFlags & kFlagStrafeStep)) {
        SetPathBlocked(0);
        return 0;
    }
    if (!m_pathBlocked) return 0;
    SetPathBlocked(0);
    // While a notice is still active the script stays in the blocked state; CheckPathBlocked posts
    // the unblocking once the notice clears too.
    if (!m_blockedNotice) PostAIMessage(m_owner, "AStar_PathUnBlocked");
    return 0;
}

// With post 0 this only answers the question and changes no state. Otherwise it updates one of two
// flags, and a message goes out only when the other flag is clear, so overlapping blocks are
// reported once.
int AIData::CheckPathBlocked(int post, float nearDistance, float farDistance) {
    const bool blocked = m_pathBlocked != 0 || m_blockedNotice != 0;
    if (m_activePath.cursor <= 0) return blocked ? 1 : 0;
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at) return blocked ? 1 : 0;
    BlockProbe p;
    p.ai = this;
    p.owner = m_owner;
    p.pathEnd = EntityFromHandleValue(m_activePath.endEntity);
    p.noticeOnly = (m_aiFlags & kFlagBlockNotice) != 0;
    RwV3d d = m_keepPath ? m_activePath.segmentDir : m_movePoint - *at;
    const float l2 = Dot(d, d);
    // A probe straight along an axis is not run; the last answer stays.
    if (!(l2 > 1e-4f) || d.x == 0.0f || d.z == 0.0f) return blocked ? 1 : 0;
    const float s = 1.0f / std::sqrt(l2);
    d = RwV3d{d.x * s, d.y * s, d.z * s};
    p.direction = d;
    // The reach depends on the current state to prevent flicker: with distances 2 and 3, an
    // obstacle 2.5 ahead does not start a block but does prolong one.
    const float reach = blocked ? farDistance : nearDistance;
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    in.t.line.start = *at;
    // The line climbs by the half height towards its end: from the origin with d (0.6, 0, 0.8),
    // reach 2 and half height 1, it ends at (1.2, 1, 1.6).
    in.t.line.end = RwV3d{at->x + d.x * reach, at->y + d.y * reach + m_owner->m_halfHeight, at->z + d.z * reach};
    // The same probe goes through each loaded section's world, so the nearest hit is kept across
    // section borders.
    for (int slot = 0; slot < kSectionSlots; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &in, BlockingAtomic, &p);

    if (p.hit) {
        if (p.noticeOnly) {
            if (m_blockedNotice) return 1;
            if (post) {
                m_blockedNotice = 1;
                if (!m_pathBlocked) {
                    PostAIMessage(m_owner, "AStar_PathBlocked");
                    SetBlockingEntity(p.hit);
                }
            }
            return 1;
        }
        if (m_pathBlocked) return 1;
        if (post) {
            SetPathBlocked(1);
            PostAIMessage(m_owner, "AStar_PathBlocked");
            SetBlockingEntity(p.hit);
        }
        return 1;
    }
    if (p.noticeOnly) {
        if (!m_blockedNotice) return 0;
        if (post) {
            m_blockedNotice = 0;
            if (!m_pathBlocked) PostAIMessage(m_owner, "AStar_PathUnBlocked");
        }
        return 0;
    }
    if (!m_pathBlocked) return 0;
    if (post) {
        SetPathBlocked(0);
        PostAIMessage(m_owner, "AStar_PathUnBlocked");
    }
    return 0;
}

void AIData::UpdateBlockingEntity(float dt) {
    GameEntity* blocker = EntityFromHandleValue(m_blockingEntity);
    if (!blocker || !blocker->AsSoldierEntity() || !m_owner) return;
    // The timer is not reset after a message, so once past the wait each further call posts again
    // until the blocker changes or is cleared.
    m_blockingTime += dt;
    if (!(m_blockingTime > kBlockingWait)) return;
    if (!blocker->GetAIObject() || AreEnemies(m_owner, blocker)) return;
    // The owner's handle tells the blocker's script who wants to get past.
    const ScriptCell handle = static_cast<ScriptCell>(m_owner->GetAIObjectHandle());
    PostAIMessage(blocker, "BlockingEntity", &handle, 1);
}

bool AIData::SharesDefendAreaWith(GameEntity* other) {
    if (!other) return false;
    // Following the other entity is enough by itself, without the defend flag on either side.
    if (EntityFromHandleValue(m_followed) == other && m_aiMode != AIMODE_IN_DEFEND_COVER) return true;
    AIData* theirs = other->GetAIController();
    if (!theirs || !(m_aiFlags & kFlagDefendArea) || !(theirs->m_aiFlags & kFlagDefendArea)) return false;
    // The most specific description this controller has decides alone: entity, then object id,
    // then centre. A mismatch does not fall through to the next.
    if (m_defendEntity) return m_defendEntity == theirs->m_defendEntity;
    if (m_defendObjectId[0] || m_defendObjectId[1])
        return m_defendObjectId[0] == theirs->m_defendObjectId[0] && m_defendObjectId[1] == theirs->m_defendObjectId[1];
    const RwV3d d = m_defendCentre - theirs->m_defendCentre;
    // Compares squares, so the limit is 100 units: centres 60 and 70 apart on two axes give 8500
    // and share, 80 and 70 give 11300 and do not.
    return Dot(d, d) < 10000.0f;
}
