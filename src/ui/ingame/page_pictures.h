#pragma once
// Pictures a page makes from image files of its choice (a side's flags or
// weapons): each the one-image component of a named entry, its file held
// while it lives. The page shows them through its image widgets' sources.

#include <memory>
#include <vector>

#include "ui/ui_image.h"
#include "ui/ui_image_file.h"

class cUiComponentSource;

class cPagePictures {
public:
    // The picture of the entry of the file, at the end; false (nothing
    // added) when the file or its entry is missing.
    bool add(const cRefPtr<cUiImageFile>& file, const char* entry);
    // Every picture dropped, so no widget is left showing one.
    void drop(cUiComponentSource* shownBy = nullptr);
    int count() const { return static_cast<int>(m_pictures.size()); }
    const cUiImageList* picture(int i) const;
    // The widget of the source shows the picture (none: nothing changes).
    bool show(cUiComponentSource& source, int i) const;

private:
    struct sPicture {
        cRefPtr<cUiImageFile> file;
        cUiImageList list;
    };
    // Widgets point at the lists: each stays where it was made.
    std::vector<std::unique_ptr<sPicture>> m_pictures;
};

// The file of that name, or none (a null name too).
cRefPtr<cUiImageFile> PictureFile(const char* name);
