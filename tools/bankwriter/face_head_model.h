#pragma once
// A character's skinned head with a face the head's own animation can
// move: the head box of a plain head model, with eyes, a mouth, lips and
// brows on its front (+z), skinned to the heads' bones (neck 900, head
// 902, jaw 903, brow 904). The box, the eyes, the mouth and the upper lip
// ride the head bone, the lower lip the jaw and the brows the brow bone,
// so that a face clip (animwriter/face_anims.h) opens the mouth, lifts or
// drops the brows and moves the head.
//
// The hierarchy hangs below a plain root frame, so that posing its nodes'
// frames never moves the clump's own frame, where the game places the
// head.

#include "bankwriter/model_writer.h"

#include <string>

namespace bankwriter {

// The skin's bone matrices of the neck, head and jaw stand a little off
// the heads' reference skeleton, so that the game finds this head's bone
// offsets: (0, 0, 0), (0, 1, 1) and (1, -1, 1). The brow bone shares the
// head bone's matrix.
constexpr float kFaceHeadSkinToBone[4][3] = {{0, 0, 0}, {0, 13, 1}, {1, -4, 8}, {0, 13, 1}};

// Material order of the head's geometry.
enum FaceHeadMaterial { kFaceSkin = 0, kFaceEyes, kFaceBrows, kFaceMouth, kFaceLips, kFaceMaterials };

// The plain model's first geometry is the head box (its first material the
// skin); the result keeps the plain model's atomics, textures and values.
ModelDesc FaceHeadModel(const std::string& key, const ModelDesc& plain);

}  // namespace bankwriter
