/*
 * Plays facial animations on a character's separate head model and gets that head ready to be
 * animated. A face name comes from a constant table, is hashed and looked up in the animation
 * banks, then played on a new layer of the head's controller. Hit, death and idle faces all go
 * through PlayFace, which answers false for a missing head or clip.
 */
#include "actors/soldiers/character_faces.h"

#include "core/name_hash.h"
#include "platform/rw/rp_hanim.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_object.h"
#include "world/banks/model_helpers.h"
#include "world/entity/crt_random.h"

namespace CharacterFaces {

namespace {

// File-scope: constant tables of names (relocated pointers).
constexpr const char* kHitNames[kHitFaces] = {"FA_QO1A1X_HitA", "FA_QO1A1Y_HitB", "FA_QO1A1Z_HitC", "FA_QO1A2A_HitD",
                                              "FA_QO1A2B_HitE"};
constexpr const char* kDeathNames[kDeathFaces] = {"FA_QO1A1M_DeathA", "FA_QO1A1N_DeathB", "FA_QO1A1O_DeathC",
                                                  "FA_QO1A1P_DeathD"};

// Unsigned, so that the remainder in HitFaceName can't give a negative index.
std::uint32_t Random() { return static_cast<std::uint32_t>(CrtRand()); }

}  // namespace

const char* HitFaceName(std::uint32_t random) { return kHitNames[random % kHitFaces]; }
// The mask yields 0 to 3, so a fifth name would never be drawn unless it changes too.
const char* DeathFaceName(std::uint32_t random) { return kDeathNames[random & 3u]; }

bool PlayFace(AnimObject* head, std::uint32_t hash, float blendSeconds) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    if (!head || !FindAnimation(hash, &clip, &events)) return false;
    head->PushLayer(blendSeconds);
    const PlayHandle play = head->Play(clip, hash, 0, events, 0.0f, 1.0f, 1.0f);
    // Play has two failure values, and either one means no face was started.
    return play != kNoPlayHandle && play != kNoFreePlaySlot;
}

bool PlayHitFace(AnimObject* head) { return PlayFace(head, Fnv1Hash32(HitFaceName(Random())), kReactionBlend); }

bool PlayDeathFace(AnimObject* head) { return PlayFace(head, Fnv1Hash32(DeathFaceName(Random())), kReactionBlend); }

std::uint32_t PlayIdleFace(AnimObject* head) {
    const std::uint32_t hash = Fnv1Hash32(kIdleFace);
    return PlayFace(head, hash, 0.0f) ? hash : 0u;
}

void BindHeadClump(RpClump* head) {
    RpHAnimHierarchy* h = head ? ClumpGetAnimHierarchy(head) : nullptr;
    if (!h) return;
    AnimBindClumpHierarchy(head, nullptr);
    RpHAnimHierarchyAttach(h);
    // Added to the flags already set, which a plain assignment would drop.
    RpHAnimHierarchySetFlags(h, RpHAnimHierarchyGetFlags(h) | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES);
}

}  // namespace CharacterFaces
