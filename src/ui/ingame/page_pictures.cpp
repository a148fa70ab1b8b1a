/*
 * Builds one-image lists from named entries of image files and lends them to widgets. Pictures are
 * numbered from 0 in the order they were added, and show points a source at one of them. Widgets
 * hold plain pointers to the lists, so a list must not be freed while it is shown.
 */
#include "ui/ingame/page_pictures.h"

#include "ui/ui_component_source.h"
#include "ui/ui_targets.h"

bool cPagePictures::add(const cRefPtr<cUiImageFile>& file, const char* entry) {
    const cUiImage* image = file.isNull() ? nullptr : cUiImageFile::findImage(file.get(), entry);
    if (!image) return false;
    sPicture& picture = *m_pictures.emplace_back(std::make_unique<sPicture>());
    picture.file = file;
    picture.list.images[kUiStateNormal] = image;
    picture.list.fill();
    return true;
}

void cPagePictures::drop(cUiComponentSource* shownBy) {
    // The widget has to let go of its list before clear frees it.
    if (shownBy && shownBy->target()) shownBy->setImageList(nullptr);
    m_pictures.clear();
}

const cUiImageList* cPagePictures::picture(int i) const {
    return i >= 0 && i < count() ? &m_pictures[static_cast<std::size_t>(i)]->list : nullptr;
}

bool cPagePictures::show(cUiComponentSource& source, int i) const {
    const cUiImageList* list = picture(i);
    // Both checks come before the change, so a bad index leaves the present picture in place.
    if (!list || !source.target()) return false;
    source.setImageList(list);
    return true;
}

cRefPtr<cUiImageFile> PictureFile(const char* name) { return name ? cUiImageFile::get(name) : cRefPtr<cUiImageFile>(); }
