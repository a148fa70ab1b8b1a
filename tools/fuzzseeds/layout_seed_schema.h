#pragma once
// The layout root the layout harness loads against and its seeds are written
// for: the page-level handler keys with button, combo box, edit box and
// border nodes and the component and fontset sections below the root.

#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"

struct LayoutSeedSchema {
    cParsedFileSchema root;

    LayoutSeedSchema() {
        for (cParsedFileSchema* s : {&layout::ButtonKind(), &layout::ComboBoxKind(), &layout::EditBoxKind(),
                                     &layout::BorderKind(), &layout::ComponentSection(), &layout::FontSetSection()}) {
            root.AddChild(s);
        }
        for (const cParsedFileType* t : {&layout::kOnCancel, &layout::kOnSelect, &layout::kOnAltSel, &layout::kOnOptSel}) {
            root.AddType(t);
        }
        root.ComputeHash();
    }
};
