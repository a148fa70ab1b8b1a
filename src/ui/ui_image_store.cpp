/*
 * Collects a page's image files and turns component sections into state lists that point into
 * them. The store holds a counted reference to each file, which keeps the images behind those bare
 * pointers alive. Files have to be added before the sections that name their images, since
 * defineComponent() resolves names at once through findImage().
 */
#include "ui/ui_image_store.h"

#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"

namespace uiimages {

namespace {
const cParsedFileType kImages("images", {eParsedKindString});

std::unique_ptr<cParsedFileSchema>& Instance() {
    // File scope: the image-list schema, built at first use and released with the widget factory.
    static std::unique_ptr<cParsedFileSchema> schema;
    return schema;
}
}  // namespace

// A reference obtained before ReleaseImageListSchema() dangles after it; the next call here builds
// a new schema.
const cParsedFileSchema& ImageListSchema() {
    std::unique_ptr<cParsedFileSchema>& schema = Instance();
    if (!schema) {
        schema = std::make_unique<cParsedFileSchema>();
        schema->AddType(&kImages);
        schema->AddChild(&layout::ComponentSection());
        schema->ComputeHash();
    }
    return *schema;
}

void ReleaseImageListSchema() { Instance().reset(); }

bool ImageListSchemaExists() { return Instance() != nullptr; }

}  // namespace uiimages

int cUiImageStore::addFile(const char* name) {
    cRefPtr<cUiImageFile> file = cUiImageFile::get(name);
    if (file.isNull()) return 0;
    m_files.push_back(std::move(file));
    return 1;
}

const cUiImage* cUiImageStore::findImage(const char* name) const {
    for (const cRefPtr<cUiImageFile>& file : m_files)
        if (const cUiImage* image = cUiImageFile::findImage(file.get(), name)) return image;
    return nullptr;
}

int cUiImageStore::defineComponent(const cParsedFileNode& section, cUiComponentTable& components) {
    auto list = std::make_unique<cUiImageList>();
    // Each state line overwrites this, so a bad line followed by a good one still returns 1.
    bool lastAccepted = true;
    for (int i = 0; i < section.ValueCount(); ++i) {
        const cParsedFileValue* value = section.GetValue(i);
        if (value->GetType() == &layout::kFilter) {
            list->filter = 1;
            continue;
        }
        const int state = UiStateFromName(value->TypeName());
        const cUiImage* image = state >= 0 && state < kUiStateCount ? findImage(value->Component(0).AsString()) : nullptr;
        // An unknown image leaves the slot as it was, for fill() to complete if it is still empty.
        if (image) list->images[state] = image;
        lastAccepted = image != nullptr;
    }
    const char* name = section.GetName();
    if (!name) return lastAccepted ? 1 : 0;
    list->fill();
    // The table gets a bare pointer while the store owns the list, so the store has to outlive any
    // use of the table's entry.
    components.insert(name, list.get());
    m_components.push_back(std::move(list));
    return lastAccepted ? 1 : 0;
}
