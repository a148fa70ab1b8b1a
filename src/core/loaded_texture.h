#pragma once
// Textures handed out by LoadTextureDictionaryFile: one that belongs to a
// dictionary goes with its whole dictionary.

struct RwTexture;

class LoadedTexture {
public:
    static void Destroy(RwTexture* texture);
};
