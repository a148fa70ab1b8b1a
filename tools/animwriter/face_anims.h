#pragma once
// The characters' face clips, which the head's own animation plays: the
// idle mask it rests on, five pain faces and four death faces, under the
// names the game looks them up by. They move the face bones of the heads'
// skeleton (neck, head, jaw, and a brow bone), by translation only.
//
// The game takes each head's own bone offsets off every animated head
// translation, so the clips are written for the heads' reference skeleton:
// a bone at rest is keyed at its reference parent's position less its own,
// and moves from there. A bone the reference skeleton leaves out (the
// brow) carries its parent's skin matrix in the head model and rests at 0.

#include "animwriter/anim_bank_writer.h"

#include <array>

namespace animwriter {

// The head hierarchy's nodes, in order.
constexpr int kFaceNeckNode = 0;  // bone 900
constexpr int kFaceHeadNode = 1;  // bone 902
constexpr int kFaceJawNode = 2;   // bone 903
constexpr int kFaceBrowNode = 3;  // bone 904
constexpr int kFaceNodes = 4;
constexpr int kFaceBoneIds[kFaceNodes] = {900, 902, 903, 904};

// The heads' reference skeleton: the neck at 0, the head 12 above it, the
// jaw 4 below the head and 6 forward.
constexpr float kFaceReferenceHead[3] = {0.0f, 12.0f, 0.0f};
constexpr float kFaceReferenceJaw[3] = {0.0f, -4.0f, 6.0f};

constexpr const char* kIdleFaceClip = "FA_QO1A2K_IdleMask";
constexpr std::array<const char*, 5> kHitFaceClips = {"FA_QO1A1X_HitA", "FA_QO1A1Y_HitB", "FA_QO1A1Z_HitC",
                                                     "FA_QO1A2A_HitD", "FA_QO1A2B_HitE"};
constexpr std::array<const char*, 4> kDeathFaceClips = {"FA_QO1A1M_DeathA", "FA_QO1A1N_DeathB", "FA_QO1A1O_DeathC",
                                                       "FA_QO1A1P_DeathD"};

// How far the face moves at its most, in model units.
constexpr float kFaceJawDrop = 2.5f;     // a pain face's open mouth
constexpr float kFaceDeathJawDrop = 3.0f;
constexpr float kFaceBrowRaise = 1.5f;
constexpr float kFaceDeathBrowDrop = 3.0f;  // the brows fall over the eyes

constexpr float kIdleFaceSeconds = 4.0f;
constexpr float kHitFaceSeconds = 0.8f;
constexpr float kDeathFaceSeconds = 1.0f;

// The rest pose of the face bones: every clip starts and the idle mask and
// the pain faces end there.
TranslationKey FaceRestKey(int node, std::int16_t tick);

// The ten face clips. The pain faces report their end (event 1), so the
// head goes back to its idle mask; the idle mask and the death faces hold
// their last frame.
std::vector<Clip> FaceClips();
void AddFaceClips(Bank& bank);

}  // namespace animwriter
