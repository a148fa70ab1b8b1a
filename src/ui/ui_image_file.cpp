/*
 * Loads a texture and its index into a set of named rectangles, and shares each loaded set by
 * name. get() searches the g_loaded chain first; on a miss it loads the texture, links a new file
 * and lets LoadIndex() pass every image line to addImage(). The chain holds bare pointers, so a
 * listed file has to unlink itself when it is destroyed.
 */
#include "ui/ui_image_file.h"

#include <cmath>
#include <cstring>

#include "core/host_log.h"
#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "platform/rw/rw_raster.h"

namespace uiimages {

const cParsedFileType kImage("image", {eParsedKindString, eParsedKindFloat, eParsedKindFloat, eParsedKindFloat,
                                       eParsedKindFloat});

// Allocated once and not deleted, so the returned reference stays valid even during static
// destruction.
const cParsedFileSchema& IndexSchema() {
    // File scope: the index schema, built once at first use.
    static cParsedFileSchema* schema = [] {
        auto* s = new cParsedFileSchema();
        s->AddType(&kImage);
        s->ComputeHash();
        return s;
    }();
    return *schema;
}

}  // namespace uiimages

namespace {

// The UI's files sit at the top of the disc.
const char* const kUiFolder = "";

// File scope: the list of every loaded image file, shared by name.
cUiImageFile* g_loaded = nullptr;

bool Finite(const sUiRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Reads the index's images into the file; false when it does not parse or
// an image is refused.
bool LoadIndex(cUiImageFile& file, const std::string& path) {
    // Success is judged by this pointer alone: still null after Load means failure.
    cParsedFile* parsed = nullptr;
    cParsedFile::Load(path.c_str(), uiimages::IndexSchema(), parsed);
    if (!parsed) {
        HostLog("ui: the image index %s does not load\n", path.c_str());
        return false;
    }
    const std::unique_ptr<cParsedFile> owner(parsed);
    const cParsedFileNode* root = parsed->GetRoot();
    // A null root means no images, and the load still succeeds.
    for (int i = 0; root && i < root->ValueCount(); ++i) {
        const cParsedFileValue* value = root->GetValue(i);
        // Types are compared by address, so the schema has to register this same kImage object.
        if (value->GetType() != &uiimages::kImage) continue;
        const char* name = value->Component(0).AsString();
        const sUiRect uv{value->Component(1).AsFloat(), value->Component(2).AsFloat(), value->Component(3).AsFloat(),
                         value->Component(4).AsFloat()};
        if (!file.addImage(name, uv)) {
            HostLog("ui: the image index %s refuses the image \"%s\"\n", path.c_str(), name);
            return false;
        }
    }
    return true;
}

}  // namespace

// Without a file or raster both sizes are 0. On a raster 256 wide, u from 0.25 to 0.75 gives 128
// pixels.
void cUiImage::size(float* width, float* height) const {
    const RwRaster* r = file ? file->raster() : nullptr;
    const float w = r ? static_cast<float>(RwRasterGetWidth(r)) : 0.0f;
    const float h = r ? static_cast<float>(RwRasterGetHeight(r)) : 0.0f;
    if (width) *width = (uv.right - uv.left) * w;
    if (height) *height = (uv.bottom - uv.top) * h;
}

cUiImageFile::cUiImageFile(const char* name, cUiTextureHolder&& texture)
    : m_name(name ? name : ""), m_texture(std::move(texture)) {
    const RwRaster* r = m_texture.raster();
    // The check avoids dividing by zero; the half texels then stay 0. A width of 256 gives 0.5 /
    // 256 = 0.001953125.
    if (r && RwRasterGetWidth(r) > 0 && RwRasterGetHeight(r) > 0) {
        m_halfTexelU = 0.5f / static_cast<float>(RwRasterGetWidth(r));
        m_halfTexelV = 0.5f / static_cast<float>(RwRasterGetHeight(r));
    }
}

cUiImageFile::~cUiImageFile() { unlink(); }

void cUiImageFile::unlink() {
    if (!m_listed) return;
    // Walking the links rather than the files lets the head be removed like any other entry.
    for (cUiImageFile** link = &g_loaded; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_listed = false;
    m_next = nullptr;
}

bool cUiImageFile::addImage(const char* name, const sUiRect& uv) {
    // Never cut: two long names must not come out the same.
    if (!name || std::strlen(name) > static_cast<std::size_t>(cUiImage::kMaxName) || !Finite(uv)) return false;
    if (m_images.find(name)) return false;
    auto image = std::make_unique<cUiImage>();
    std::memcpy(image->name, name, std::strlen(name) + 1);
    image->uv = uv;
    image->file = this;
    // The key is the image's own copy of the name, because LoadIndex() passes a pointer from a
    // parsed file it frees on return. A failed insert frees the image here.
    if (!m_images.insert(image->name, image.get())) return false;
    // Moving the unique_ptr leaves the image at its address, so pointers to it survive growth of
    // the vector.
    m_owned.push_back(std::move(image));
    return true;
}

cRefPtr<cUiImageFile> cUiImageFile::get(const char* name) {
    if (!name) return {};
    for (cUiImageFile* f = g_loaded; f; f = f->m_next)
        if (f->m_name == name) return cRefPtr<cUiImageFile>(f);
    const std::string base = std::string(kUiFolder) + name;
    cUiTextureHolder texture;
    if (!texture.loadDictionary((base + ".txd").c_str())) {
        HostLog("ui: the image file %s.txd does not load\n", base.c_str());
        return {};
    }
    if (RwRasterGetWidth(texture.raster()) <= 0 || RwRasterGetHeight(texture.raster()) <= 0) {
        HostLog("ui: the image file %s.txd has an empty texture\n", base.c_str());
        return {};
    }
    auto* file = new cUiImageFile(name, std::move(texture));
    file->m_next = g_loaded;
    file->m_listed = true;
    g_loaded = file;
    // The file is already linked but no reference exists yet, so a failed index needs a plain
    // delete, whose destructor takes it off the chain.
    if (!LoadIndex(*file, base + ".index")) {
        delete file;
        return {};
    }
    return cRefPtr<cUiImageFile>(file);
}

const cUiImage* cUiImageFile::findImage(const cUiImageFile* file, const char* name) {
    return file ? file->m_images.find(name) : nullptr;
}

int cUiImageFile::loadedCount() {
    int n = 0;
    for (const cUiImageFile* f = g_loaded; f; f = f->m_next) ++n;
    return n;
}
