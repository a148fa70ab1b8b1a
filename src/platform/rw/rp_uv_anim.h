#pragma once
// UV animations: named key-frame tracks of texture-coordinate transforms,
// kept in dictionaries of the UV-animation schema (chunk 0x2B of animation
// chunks 0x1B).

#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_types.h"

constexpr RwUInt32 rpUVANIMPLUGINID = 0x135;
constexpr RwInt32 rpUVANIMMAXFRAMES = 4096;

struct RpUVAnimKeyFrame {
    RwReal time;
    RwReal scaleU;
    RwReal scaleV;
    RwReal rotation;  // radians
    RwReal offsetU;
    RwReal offsetV;
    RwReal unused;
};

struct RpUVAnim {
    char name[32];
    RwReal duration;
    RwInt32 numFrames;
    RpUVAnimKeyFrame* frames;
    RwInt32 refCount;
};

// Registers the material chunk (plug-in 0x135) that names a material's UV
// animation in the current UV-animation dictionary.
bool RpUVAnimPluginAttach();
RtDictSchema* RpUVAnimGetDictSchema();

RpUVAnim* RpUVAnimCreate(const char* name, RwInt32 numFrames, RwReal duration);
// Drops one reference; the last one destroys the animation.
bool RpUVAnimDestroy(RpUVAnim* anim);
RpUVAnim* RpUVAnimAddRef(RpUVAnim* anim);
// The body of an animation chunk (type 0x1B).
RpUVAnim* RpUVAnimStreamRead(RwStream* stream, RwUInt32 chunkLength);

struct RpMaterial;

// A material's UV animation: set (null clears; the material holds a
// reference), advanced by a time in seconds (wrapping at the duration) and
// applied, which turns the key frames around the time into the material's
// texture-coordinate transform. The renderer uses the transform of the last
// update; a material never updated draws its coordinates as they are.
bool RpMaterialUVAnimSet(RpMaterial* material, RpUVAnim* anim);
bool RpMaterialUVAnimAddAnimTime(RpMaterial* material, RwReal seconds);
bool RpMaterialUVAnimApplyUpdate(RpMaterial* material);
// The six transform terms, or null before the first update.
const RwReal* RpMaterialUVAnimGetTransform(const RpMaterial* material);
