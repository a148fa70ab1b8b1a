/*
 * Starts an entity's animations, advances them and acts on the events they raise. PlayAnim finds a
 * clip and puts it on a layer of m_anim, UpdateAnimation moves time on and hands the root motion
 * to m_move, and OnAnimationEvent sends an event id with four data words to the helpers in the
 * anonymous namespace or to methods such as MeleeStrike. Other systems are reached through hooks
 * that are tested before use, so an unset hook skips its step. The flag eFlag2LockedAnim ties the
 * parts together: PlayAnim can set it, and the performance-done event clears it.
 */
#include "world/animation/entity_animation.h"

#include "framework/entity_link_data.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_named_object.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/animation/attach_points.h"
#include "world/collision/hit_record.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_variants.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kScriptMessageArgs = 10;

const EntityAnimServices& Services() { return GetEntityAnimServices(); }

// Event data arrives as raw 32-bit words, so a float is recovered by copying its bits: 0x3F800000
// gives 1.0, where a numeric cast would give 1065353216. memcpy avoids the undefined behaviour of
// reading through a cast pointer.
float AsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void Spawn(const RwMatrix& at, std::uint32_t definition) {
    if (Services().spawnParticleSystem) Services().spawnParticleSystem(&at, definition);
}

// Scans every entity list for the closest animated background object of the given type and posts
// it a "PlayAction" message with one zero argument. Nothing is posted when self has no position or
// no match lies in range.
void PlayAction(GameEntity* self, int type) {
    const RwV3d* here = self->GetPosition();
    if (!here || !Services().animatedBGType) return;
    GameEntity* nearest = nullptr;
    float best = 0.0f;
    for (int list = 0; list < kEntityListCount; ++list) {
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            if (!(e->KindWord() & eKindAnimatedBG) || Services().animatedBGType(e) != type) continue;
            const RwV3d* p = e->GetPosition();
            if (!p) continue;
            const float dx = p->x - here->x, dy = p->y - here->y, dz = p->z - here->z;
            const float d = dx * dx + dy * dy + dz * dz;
            // Distances stay squared, which keeps their order and saves the root. The test on
            // nearest lets the first match in, since best starts at 0.
            if (!nearest || d < best) {
                nearest = e;
                best = d;
            }
        }
    }
    // The radius is squared to match best: 300 becomes 90000, and an object at exactly that
    // distance is already out of range.
    if (!nearest || best >= kAnimEventSearchRadius * kAnimEventSearchRadius) return;
    const std::uint32_t zero = 0;
    if (GetEntityServices().postMessage) GetEntityServices().postMessage("PlayAction", nearest->GetAIObject(), &zero, 1);
}

// Up to three arguments, each with a type nibble of d3: 1 an integer, 2 a
// float of value / 256; the first of any other type ends the list.
void MessageToTrigger(GameEntity* self, const std::uint32_t* d) {
    const EntityAnimServices& s = Services();
    if (!s.findScriptMessageIndexById || !s.postMessageByIndex) return;
    const int index = s.findScriptMessageIndexById(d[0], d[1]);
    if (index == -1) return;
    // The three values are packed as 16-bit halves, and the upper half of d[3] holds their types.
    // With d[2] = 0x01800005 and d[3] = 0x00210000, the first is integer 5, the second is 0x0180 /
    // 256 = 1.5, and the third type is 0, so two arguments are sent.
    const std::uint16_t values[3] = {static_cast<std::uint16_t>(d[2]), static_cast<std::uint16_t>(d[2] >> 16),
                                     static_cast<std::uint16_t>(d[3])};
    std::uint32_t args[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t type = (d[3] >> (16 + 4 * i)) & 15;
        if (type == 1)
            args[count++] = values[i];
        else if (type == 2)
            args[count++] = Bits(static_cast<float>(values[i]) / 256.0f);
        else
            break;
    }
    s.postMessageByIndex(index, nullptr, self->m_triggerRef.Get(), args, count);
}

// Here d[2] and d[3] form the id of a named object rather than argument values. The message goes
// out only if that object is flagged as an entity and its handle still resolves.
void MessageToEntity(GameEntity* self, const std::uint32_t* d) {
    const EntityAnimServices& s = Services();
    if (!s.findScriptMessageIndexById || !s.postMessageByIndex) return;
    const int index = s.findScriptMessageIndexById(d[0], d[1]);
    if (index == -1) return;
    GodAsset* asset = GodAssetFind(GodID{d[2], d[3]});
    // The type has to be checked before the static_cast below, which performs no check of its own.
    if (!asset || asset->GetType() != GodNamedObject::kType) return;
    const auto* named = static_cast<GodNamedObject*>(asset);
    if (!(named->flags & GodNamedObject::kEntity)) return;
    GameEntity* target = EntityFromHandleValue(static_cast<EntityHandle>(named->target));
    if (!target) return;
    const std::uint32_t args[kScriptMessageArgs] = {};
    int count = s.scriptMessageArgCount ? s.scriptMessageArgCount(index) : 0;
    // The count comes from the message's definition, while args has room for kScriptMessageArgs
    // zeros. Clamping keeps the receiver from being told of more arguments than the array holds.
    count = std::clamp(count, 0, kScriptMessageArgs);
    s.postMessageByIndex(index, target->GetAIObject(), self->m_triggerRef.Get(), args, count);
}

// Plays the sound alias in d[0] and d[1], either directly or with a variant taken from the surface
// table. Bit 0 of the mode selects m_surfaceIndex and takes precedence over bit 0x10, which
// selects m_surfaceId; with neither bit the alias is played as it is.
void Sound(GameEntity* self, const std::uint32_t* d) {
    const EntityAnimServices& s = Services();
    const GodID alias{d[0], d[1]};
    const std::uint32_t mode = d[2];
    const RwV3d* position = self->GetPosition();
    int index = -1;
    bool indexed = false;
    if (mode & 1) {
        // A negative index means no surface has been set. It is replaced by 0 whether or not the
        // warning sounds, so the warning does not repeat until something makes the index negative
        // again.
        if (self->m_surfaceIndex < 0) {
            if (s.soundDebugOn && s.soundDebugOn() && s.playGlobalSound) {
                GameEntity* player = LevelGlobalGet(0);
                s.playGlobalSound(GodID{kSurfaceWarningAlias[0], kSurfaceWarningAlias[1]},
                                  player ? player->GetPosition() : nullptr);
            }
            self->m_surfaceIndex = 0;
        }
        index = self->m_surfaceIndex;
        indexed = true;
    } else if (mode & 0x10) {
        index = self->m_surfaceId;
        indexed = true;
    }
    if (!indexed) {
        if (s.playSound) s.playSound(self, alias, self, position);
        return;
    }
    // A surface outside the level's table chooses no sound.
    const GodSurfaceRow* row = LevelSurfaceRow(index);
    if (!row) return;
    if (s.playSoundIndexed)
        s.playSoundIndexed(self, alias, static_cast<std::uint32_t>(row->value2), self, position);
}

// State that MeleeStrike passes through the void pointer of the intersection callback. It lives
// across all section queries of one strike, so best ends up as the best candidate of every
// section; a bestValue of 0 stands for no candidate yet.
struct MeleeSearch {
    GameEntity* striker = nullptr;
    RwV3d from{};
    RwV3d forward{};
    GameEntity* best = nullptr;
    float bestValue = 0.0f;
};

// Judges one atomic touched by the strike sphere and records its owner if it beats the current
// best. Every path returns the atomic, because RenderWare ends the iteration when a callback
// returns null.
RpAtomic* MeleeStrikeCallback(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* m = static_cast<MeleeSearch*>(data);
    if (AtomicGetCollisionFlags(atomic) & 0x8) return atomic;
    const EntityLinkData* link = AtomicGameData(atomic);
    GameEntity* owner = link ? EntityFromHandleValue(link->m_owner) : nullptr;
    if (!owner || owner == m->striker || !owner->HasState(eEntityCollision)) return atomic;
    const int a = m->striker->Side(), b = owner->Side();
    // Two sides are hostile when they differ and neither is 0 or 4: 1 against 2 passes, 0 against
    // 2 does not. A striker that is a gimp entity may hit regardless of side.
    const bool hostile = a != b && a != 0 && b != 0 && a != 4 && b != 4;
    if (!hostile && !m->striker->AsGimpEntity()) return atomic;
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic);
    if (!sphere) return atomic;
    RwV3d to{sphere->center.x - m->from.x, sphere->center.y - m->from.y, sphere->center.z - m->from.z};
    const float d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    const float r = sphere->radius;
    // Candidates are ranked by the squared gap between the striker's position and the sphere's
    // surface, so a large target can win over a small one whose centre is nearer. With d = 150 and
    // r = 50 the value is 10000.
    const float value = (d - r) * (d - r);
    if (value > m->bestValue && m->bestValue != 0.0f) return atomic;
    // With the centre exactly at the striker's position there is no direction to compare, so the
    // cone test is skipped and the division by d avoided.
    if (d > 0.0f) {
        const float fl = std::sqrt(m->forward.x * m->forward.x + m->forward.y * m->forward.y + m->forward.z * m->forward.z);
        float c = fl > 0.0f ? (m->forward.x * to.x + m->forward.y * to.y + m->forward.z * to.z) / (fl * d) : 1.0f;
        // Rounding can push the cosine slightly past 1, where acos gives NaN; the comparison below
        // would then be false and let the target through.
        c = std::clamp(c, -0.99999f, 0.99999f);
        // Inside the sphere r/d passes 1, where the arc sine has no value.
        const float limit = std::asin(std::min(r / d, 1.0f)) + kMeleeConeMargin;
        // The allowed angle is the half-angle the sphere covers plus the margin. For d = 150 and r
        // = 50 that is about 19.5 + 35 = 54.5 degrees off the forward direction.
        if (std::acos(c) > limit) return atomic;
    }
    m->best = owner;
    m->bestValue = value;
    return atomic;
}

}  // namespace

int ParticleFollowAttachPoint(EntityHandle owner, std::uint32_t tag, RwMatrix* systemMatrix) {
    GameEntity* entity = EntityFromHandleValue(owner);
    if (!entity || !systemMatrix) return 0;
    // The lookup fills a local matrix, so a failed lookup cannot leave the system's matrix half
    // written.
    RwMatrix m;
    if (AttachPointGetMatrix(entity->m_renderClump.Get(), &m, tag, 0)) *systemMatrix = m;
    return 1;
}

// Returns 1 when the clip was started, but also when a locked animation caused the request to be
// ignored, so 1 does not prove that this key is playing. It returns 0 without an anim object, for
// an unknown key, or when no play handle was obtained.
int GameEntity::PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds, float weight,
                         float speed) {
    if (!m_anim) return 0;
    // A locked performance is not replaced by an ordinary animation.
    if (Flag2(eFlag2LockedAnim) && lock == 0) return 1;
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    if (!FindAnimation(key, &clip, &events)) return 0;
    if (AIData* controller = GetAIController()) {
        if (Services().settleCoverOrientation) Services().settleCoverOrientation(controller);
    }
    // Any non-zero lock gets past a locked animation, but only bit 0 locks the new one: a lock of
    // 2 replaces the locked animation and leaves the entity unlocked.
    SetFlag2(eFlag2LockedAnim, (lock & 1) != 0);
    const int newest = m_anim->NewestLayer();
    // A clip joins the newest layer while that layer still carries kAnimLayerNew; otherwise a
    // layer is pushed first. blendSeconds is used only for a pushed layer and has no effect when
    // the clip joins an existing one.
    if (newLayer || newest < 0 || !(m_anim->Layer(newest).flags & kAnimLayerNew)) m_anim->PushLayer(blendSeconds);
    const PlayHandle handle = m_anim->Play(clip, key, mirrored, events, 0.0f, weight, speed);
    return handle == kNoPlayHandle || handle == kNoFreePlaySlot ? 0 : 1;
}

int GameEntity::UpdateAnimation(float dt) {
    const bool notPlayer = !AsPlayerEntity() || KindWord() == 0x100000;
    // Entities that do not count as players and lack eEntityScanned ask for the root node only,
    // which still yields the root motion needed below.
    const int rootOnly = notPlayer && !HasState(eEntityScanned) ? 1 : 0;
    const auto step = GetEntityVariants().animationSeconds;
    const float seconds = step ? step(this, dt) : GameClock().rawFrameTime * kAnimSecondsPerFrame;
    RwV3d root{0.0f, 0.0f, 0.0f};
    // Only m_anim contributes root motion; m_anim2 advances by the same time but gets no place to
    // report any.
    if (m_anim) m_anim->Update(&root, rootOnly, seconds);
    if (m_anim2) m_anim2->Update(nullptr, rootOnly, seconds);
    if (m_move.m_limited) {
        // Limited movement takes the root motion as a rate, so the displacement is divided by dt:
        // 6 units over a dt of 2 add 3. Below 0.1 the motion is dropped, which also keeps the
        // division away from zero.
        const float scale = dt < 0.1f ? 0.0f : 1.0f / dt;
        root = RwV3d{root.x * scale, root.y * scale, root.z * scale};
    }
    RwV3dAdd(&m_move.m_extraDisplacement, &m_move.m_extraDisplacement, &root);
    return m_move.m_limited;
}

// Returns 1 for every event id known here, even if the action could not be carried out, and 0 for
// an unknown id or an entity without m_anim. Null data is read as four zero words.
int GameEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    if (!m_anim) return 0;
    static const std::uint32_t kNoData[4] = {};
    const std::uint32_t* d = data ? data : kNoData;
    const EntityAnimServices& s = Services();
    switch (event) {
        case eEntityEventPerformanceDone:
            // The hook is told whether the finished performance was locked, so the flag must be
            // read before the next line clears it. Once cleared, PlayAnim accepts ordinary
            // animations again.
            if (s.performanceDone) s.performanceDone(GetPObject(), key, Flag2(eFlag2LockedAnim) ? 1 : 0);
            SetFlag2(eFlag2LockedAnim, false);
            return 1;
        case eEntityEventSound: Sound(this, d); return 1;
        case eEntityEventParticlesAtOffset: {
            RwMatrix* ltm = GetRootLTM();
            if (!ltm) return 1;
            RwMatrix at = *ltm;
            const float x = AsFloat(d[0]), y = AsFloat(d[1]), z = AsFloat(d[2]);
            // The offset is given in the root's own axes and is turned into world space by summing
            // right, up and at, scaled by x, y and z.
            at.pos.x += x * at.right.x + y * at.up.x + z * at.at.x;
            at.pos.y += x * at.right.y + y * at.up.y + z * at.at.y;
            at.pos.z += x * at.right.z + y * at.up.z + z * at.at.z;
            Spawn(at, d[3]);
            return 1;
        }
        case eEntityEventParticlesAtPoint: {
            RwMatrix at;
            RwMatrixSetIdentity(&at);
            at.pos = RwV3d{AsFloat(d[0]), AsFloat(d[1]), AsFloat(d[2])};
            Spawn(at, d[3]);
            return 1;
        }
        case eEntityEventParticlesAtAttachPoint: {
            RwMatrix at;
            if (!AttachPointGetMatrixEx(m_renderClump.Get(), m_anim->Hierarchy(), &at, d[0], 0)) return 1;
            void* system = s.spawnParticleSystem ? s.spawnParticleSystem(&at, d[3]) : nullptr;
            // A non-zero d[1] makes the system follow the attach point instead of staying where it
            // spawned. It is given the handle, not a pointer, so ParticleFollowAttachPoint can
            // return 0 once the entity no longer resolves.
            if (d[1] && system && s.followAttachPoint)
                s.followAttachPoint(system, m_handle, ParticleFollowAttachPoint, d[0]);
            return 1;
        }
        case eEntityEventMessageToTrigger: MessageToTrigger(this, d); return 1;
        case eEntityEventMessageToEntity: MessageToEntity(this, d); return 1;
        case eEntityEventPlayActionType0: PlayAction(this, 0); return 1;
        case eEntityEventPlayActionType1: PlayAction(this, 1); return 1;
        case eEntityEventCollidable: SetCollidable(static_cast<int>(d[0])); return 1;
        case eEntityEventMeleeStrike: MeleeStrike(); return 1;
        case eEntityEventPosture: SetPosture(static_cast<int>(d[0])); return 1;
        case eEntityEventPropPickUp: {
            if (const auto form = GetEntityVariants().propPickUpEvent) return form(this, d);
            // Only props 0 and 1 exist.
            if (d[3] > 1 || !s.flagPickUp) return 1;
            if (GameEntity* prop = s.flagPickUp(this)) {
                StoreEntityHandle(&m_propHandles[d[3]], prop);
                m_propValues[d[3]] = static_cast<std::int32_t>(d[2]);
            }
            return 1;
        }
        case eEntityEventPropDrop: {
            // The low byte of d[3] is the prop index, and a non-zero second byte gives the prop
            // gravity and collision: 0x0101 drops prop 1 and lets it fall.
            const std::uint32_t i = d[3] & 0xFF;
            const std::uint32_t g = (d[3] >> 8) & 0xFF;
            if (i > 1) return 1;
            if (GameEntity* prop = EntityFromHandle(&m_propHandles[i])) {
                if (RwFrame* frame = prop->GetRootFrame()) RwFrameOrthoNormalize(frame);
                if (g) {
                    prop->SetGravity(1);
                    prop->SetCollidable(1);
                }
            }
            // The slot is cleared even if the prop's handle no longer resolves, so a vanished prop
            // cannot keep it occupied.
            SetAttachedProp(nullptr, static_cast<int>(i));
            m_propValues[i] = -1;
            return 1;
        }
        case eEntityEventHeadTrack:
            if (d[0] == 0 && s.setHeadTrack) {
                if (SoldierEntity* soldier = AsSoldierEntity()) s.setHeadTrack(soldier, d[1] != 0, 0, AsFloat(d[2]));
            }
            return 1;
        default: return 0;
    }
}

// Finds the best target within a sphere around the striker and delivers a melee hit to it; returns
// 0 if there is no target. The sphere's centre is lowered by kMeleeDrop, while the distance and
// cone tests use the unlowered position.
int GameEntity::MeleeStrike() {
    const RwV3d* position = GetPosition();
    const RwV3d* forward = GetForward();
    if (!position || !forward) return 0;
    RpIntersection query{};
    query.type = rpINTERSECTSPHERE;
    query.t.sphere.center = RwV3d{position->x, position->y - kMeleeDrop, position->z};
    query.t.sphere.radius = kMeleeRadius;
    MeleeSearch search;
    search.striker = this;
    search.from = *position;
    search.forward = *forward;
    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        if (slot.loaded && slot.opaque) RpWorldForAllAtomicIntersections(slot.opaque, &query, MeleeStrikeCallback, &search);
    }
    GameEntity* target = search.best;
    if (!target) return 0;
    HitRecord hit;
    hit.projectileKind = 0;
    hit.melee = 1;
    hit.projectile = nullptr;
    hit.flags = Side() == 2 ? 0x202 : 0x201;
    hit.shooter = this;
    hit.shooterTeam = KindWord();
    // The same sphere that found the target is tested against its hit boxes, so this has to run
    // before OnHitByBullet receives the record.
    hit.hitBox = target->TestHitBoxes(2, &query.t.sphere, nullptr, nullptr);
    hit.damage = GetWeaponDamageValue();
    hit.damage2 = GetWeaponSecondDamageValue();
    target->OnHitByBullet(&hit);
    const EntityAnimServices& s = Services();
    if (s.strikeSoundAlias && s.playSound) {
        const GodID alias = s.strikeSoundAlias();
        if (!alias.IsNone()) s.playSound(target, alias, this, target->GetPosition());
    }
    return 1;
}

// Returns the controller's spline word, or 0 if there is no controller or no word. A non-zero
// result does not depend on the increment hook being set.
int GameEntity::SetSplineSpeed(float speed) {
    const EntityAnimServices& s = Services();
    if (AIData* controller = GetAIController()) {
        const std::uint32_t word = s.splineWord ? s.splineWord(controller) : 0;
        if (word) {
            if (s.setSplineIncrement) s.setSplineIncrement(controller, speed);
            return static_cast<int>(word);
        }
    }
    // Spline-moving classes answer through their own overrides.
    return 0;
}

float GameEntity::GetSplineSpeed() {
    const EntityAnimServices& s = Services();
    if (AIData* controller = GetAIController()) {
        if (s.splineWord && s.splineWord(controller)) return s.splineIncrement ? s.splineIncrement(controller) : 0.0f;
    }
    return 0.0f;
}
