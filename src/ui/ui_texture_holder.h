#pragma once
// The texture behind an image file or a font page: its raster and, when it
// came from a texture dictionary, the loaded texture that owns the raster.
// Destroying the holder destroys the loaded texture, else the raster.

struct RwRaster;
struct RwTexture;
struct sUiTgaImage;

class cUiTextureHolder {
public:
    cUiTextureHolder() = default;
    ~cUiTextureHolder() { destroy(); }
    cUiTextureHolder(const cUiTextureHolder&) = delete;
    cUiTextureHolder& operator=(const cUiTextureHolder&) = delete;
    cUiTextureHolder(cUiTextureHolder&& other) noexcept;
    cUiTextureHolder& operator=(cUiTextureHolder&& other) noexcept;

    // The first texture of the dictionary file; false when it gives none.
    bool loadDictionary(const char* path);
    // A 32-bit texture raster filled with the image's pixels unchanged.
    bool loadImage(const sUiTgaImage& image);
    // Takes a raster the holder then owns.
    void adoptRaster(RwRaster* raster);
    void destroy();

    RwRaster* raster() const { return m_raster; }
    RwTexture* loaded() const { return m_loaded; }

private:
    RwRaster* m_raster = nullptr;
    RwTexture* m_loaded = nullptr;
};
