#pragma once
// Animated textures: a material whose texture has the name of a definition
// gets its texture swapped every few frames through the definition's sequence
// of textures from the animated-texture dictionary.

#include <cstdint>
#include <vector>

struct RpMaterial;
struct RwStream;
struct RwTexDictionary;
struct RwTexture;

struct AnimTextureUse {
    RpMaterial* material;
    const void* key;  // the world the material belongs to
};

struct AnimTextureDef {
    static constexpr int kMaxTextures = 16;
    static constexpr int kMaxSequence = 32;
    char name[32] = {};
    std::int32_t frameCounter = 0;
    std::int32_t rate = 1;
    std::int32_t position = 0;
    std::vector<AnimTextureUse> uses;
    RwTexture* textures[kMaxTextures] = {};  // each held by a reference
    std::int32_t textureCount = 0;
    std::int32_t sequence[kMaxSequence] = {};
    std::int32_t sequenceLength = 0;
    // Set when read: the sequence has a step and names only textures the
    // definition has. Other definitions stay listed but step nothing.
    bool steps = false;
};

void AnimTexturesInit();
void AnimTexturesShutdown();
// Per frame: steps every animated texture.
void AnimTexturesUpdate();

void AnimTextureAdd(RpMaterial* material, const void* key);
void AnimTextureRemove(RpMaterial* material, const void* key);
void SetAnimTextureDictionary(RwTexDictionary* dict);
RwTexture* FindAnimTexture(const char* name);
int AnimTextureDefCount();
const AnimTextureDef* AnimTextureDefAt(int index);

// Level record readers; the stream holds the record's payload.
bool ReadAnimTextureDictionary(RwStream* stream);
bool ReadAnimTextureDefs(RwStream* stream);
