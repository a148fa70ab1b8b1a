#pragma once
// What turns one layout section into a widget: a creator per section kind,
// and the readers of the keys every creator shares. Reader results: 0 the
// key is absent, 1 found and used, 2 present but unusable.

#include <cstdint>

#include "ui/ui_font_set.h"
#include "ui/ui_image_store.h"
#include "ui/ui_name_table.h"
#include "ui/ui_source.h"
#include "ui/widget.h"

class cParsedFileNode;
class cParsedFileSchema;
class cParsedFileType;
class cUiImageList;
class cUiImageListTarget;
class cUiPositionTarget;

using cUiFontSetTable = cUiNameTable<cUiFontSet>;

enum eReaderResult : int { kReadAbsent = 0, kReadFound = 1, kReadUnusable = 2 };

class cWidgetCreator {
public:
    virtual ~cWidgetCreator() = default;
    virtual const char* kindName() const = 0;
    // sources may be null.
    virtual int create(const cParsedFileNode& node, const cUiComponentTable& components,
                       const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                       cWidget** out) = 0;
    virtual void addKeys(cParsedFileSchema& section) = 0;

    // Four integers; or two over the state-0 image of the list.
    static int readPosition(const cParsedFileNode& node, const cUiImageList* imageList, sUiRect* rect);
    static int readPositionSource(const cParsedFileNode& node, const cUiSourceRegistry* sources,
                                  cUiPositionTarget* target);
    static int readComponent(const cParsedFileNode& node, const cUiComponentTable& components,
                             const cUiImageList** out);
    static int readComponentOf(const cParsedFileNode& node, const cParsedFileType& key,
                               const cUiComponentTable& components, const cUiImageList** out);
    static int readComponentSource(const cParsedFileNode& node, const cUiSourceRegistry* sources,
                                   cUiImageListTarget* target);
    static int readFont(const cParsedFileNode& node, const cUiFontSetTable& fontSets, const cUiFontSet** out);
    static int readFontOf(const cParsedFileNode& node, const cParsedFileType& key, const cUiFontSetTable& fontSets,
                          const cUiFontSet** out);
    // 1 when the section has no "losefocus": the widget is always focusable.
    static int hasNoLoseFocus(const cParsedFileNode& node);
};

// The named source of that kind in a registry that may be null.
cUiSource* FindSourceIn(const cUiSourceRegistry* sources, const char* name, std::int32_t kind);
