#pragma once
// A page's images: the image files its "images" lines name, in that order,
// and the six-state image lists its component sections define from them.

#include <memory>
#include <vector>

#include "ui/ui_image.h"
#include "ui/ui_image_file.h"
#include "ui/ui_name_table.h"

class cParsedFileNode;
class cParsedFileSchema;

using cUiComponentTable = cUiNameTable<cUiImageList>;

class cUiImageStore {
public:
    cUiImageStore() = default;
    cUiImageStore(const cUiImageStore&) = delete;
    cUiImageStore& operator=(const cUiImageStore&) = delete;

    // 1 when the file loaded (or was loaded) and joined the store, else 0.
    int addFile(const char* name);
    // The first image of that name in store order.
    const cUiImage* findImage(const char* name) const;
    // Reads a component section into a list the store owns, entered in the
    // table under the section's name; 1 when its last state line (the
    // "filter" flag aside) was accepted or it has none.
    int defineComponent(const cParsedFileNode& section, cUiComponentTable& components);

    int fileCount() const { return static_cast<int>(m_files.size()); }
    int componentCount() const { return static_cast<int>(m_components.size()); }

private:
    std::vector<cRefPtr<cUiImageFile>> m_files;
    std::vector<std::unique_ptr<cUiImageList>> m_components;
};

namespace uiimages {

// "images" (a file name) and the component section, as page files merge them.
// Built on first use; the widget factory releases it with itself, when the
// last top page goes.
const cParsedFileSchema& ImageListSchema();
void ReleaseImageListSchema();
bool ImageListSchemaExists();

}  // namespace uiimages
