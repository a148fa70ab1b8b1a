/*
 * Accepts the keys of combo box, edit box and text button sections without building a widget:
 * create logs the section, hands back null and reports it as absent.
 */
#include "ui/stand_in_creators.h"

#include "core/host_log.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"

// Clears out first, so the caller is not left with an old pointer. A section without a name is
// logged with an empty one, as a null must not reach the %s.
int cStandInCreator::create(const cParsedFileNode& node, const cUiComponentTable&, const cUiFontSetTable&,
                            const cUiSourceRegistry*, cWidget*, cWidget** out) {
    *out = nullptr;
    HostLog("ui: the %s section %s makes no widget yet\n", kindName(), node.GetName() ? node.GetName() : "");
    return kReadAbsent;
}

void cComboBoxCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::ComboBoxKind()); }

void cEditBoxCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::EditBoxKind()); }

void cTextButtonCreator::addKeys(cParsedFileSchema& section) {
    section.Merge(layout::WidgetMixin());
    section.Merge(layout::NavigateMixin());
    for (const cParsedFileType* t :
         {&layout::kClick, &layout::kFocus, &layout::kUnfocus, &layout::kContent, &layout::kFont, &layout::kSource,
          &layout::kAlignLeft, &layout::kAlignCentre, &layout::kAlignRight}) {
        section.AddType(t);
    }
}
