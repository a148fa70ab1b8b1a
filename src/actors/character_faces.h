#pragma once
// The facial reactions that soldiers and puppets share: the idle mask their
// head animation rests on, a pain face for a hit and a death face, each
// found by the hash of its name in the loaded animation banks.

#include <cstdint>

class AnimObject;
struct RpClump;

namespace CharacterFaces {

constexpr const char* kIdleFace = "FA_QO1A2K_IdleMask";
constexpr int kHitFaces = 5;
constexpr int kDeathFaces = 4;
// Head blend time of a reaction, seconds.
constexpr float kReactionBlend = 0.1f;
// The face state of a face a script asked for.
constexpr std::uint8_t kScriptedFaceState = 9;

// The pain face picked by a random value (modulo 5) and the death face
// (its low two bits).
const char* HitFaceName(std::uint32_t random);
const char* DeathFaceName(std::uint32_t random);

// Plays the animation of the hash on the head in a new layer blending in
// over blendSeconds, from its start at speed 1 and weight 1; false when no
// loaded bank has it (nothing is played) or there is no head.
bool PlayFace(AnimObject* head, std::uint32_t hash, float blendSeconds);
bool PlayHitFace(AnimObject* head);
bool PlayDeathFace(AnimObject* head);
// The idle mask with no blend: its hash, or 0 when it is missing.
std::uint32_t PlayIdleFace(AnimObject* head);

// Readies a character's own clone of its head model for the faces: its
// animation hierarchy gets an interpolator of its own, its skin starts in
// the bind pose and follows the hierarchy, and the hierarchy poses its
// nodes' frames (flag 0x1000). Without it no face would move the head.
// Nothing for a head without a hierarchy.
void BindHeadClump(RpClump* head);

}  // namespace CharacterFaces
