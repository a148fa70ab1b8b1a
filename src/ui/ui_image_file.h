#pragma once
// Image files: one texture and the named rectangles of it that its ".index"
// file lists. Loaded once by name for the whole program and shared by
// reference; the list of loaded files holds no reference.

#include "ui/ui_image.h"
#include "ui/ui_name_table.h"
#include "ui/ui_ref_ptr.h"
#include "ui/ui_texture_holder.h"

#include <memory>
#include <string>
#include <vector>

class cParsedFileSchema;
class cParsedFileType;

class cUiImageFile : public cUiRefCounted {
public:
    // The loaded file of that name, loading "NAME.txd" and "NAME.index" when
    // needed; null when either fails.
    static cRefPtr<cUiImageFile> get(const char* name);
    static const cUiImage* findImage(const cUiImageFile* file, const char* name);
    static RwRaster* raster(const cUiImageFile* file) { return file ? file->raster() : nullptr; }

    // A file over a texture of its own, outside the list (tests, tools).
    cUiImageFile(const char* name, cUiTextureHolder&& texture);
    ~cUiImageFile() override;

    // Adds an image of the texture; false for a name the table holds, a
    // name over 43 characters or a rectangle that is not finite.
    bool addImage(const char* name, const sUiRect& uv);

    RwRaster* raster() const { return m_texture.raster(); }
    float halfTexelU() const { return m_halfTexelU; }
    float halfTexelV() const { return m_halfTexelV; }
    const std::string& name() const { return m_name; }
    int imageCount() const { return m_images.size(); }

    // Loaded files, newest first (for tests).
    static int loadedCount();

private:
    void unlink();

    std::string m_name;
    cUiTextureHolder m_texture;
    cUiNameTable<cUiImage> m_images;
    std::vector<std::unique_ptr<cUiImage>> m_owned;
    cUiImageFile* m_next = nullptr;
    bool m_listed = false;
    float m_halfTexelU = 0.0f;
    float m_halfTexelV = 0.0f;
};

namespace uiimages {

// The ".index" file's one value type: a name and u left, v top, u right,
// v bottom.
extern const cParsedFileType kImage;
// Root schema of ".index" files.
const cParsedFileSchema& IndexSchema();

}  // namespace uiimages
