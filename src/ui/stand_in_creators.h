#pragma once
// The combo box, edit box and text button kinds before their
// widgets exist: each declares its keys, so page files that use them load
// and the page schema (and its hash) is whole, and makes no widget (logged).

#include "ui/widget_creator.h"

class cStandInCreator : public cWidgetCreator {
public:
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
};

class cComboBoxCreator : public cStandInCreator {
public:
    const char* kindName() const override { return "combobox"; }
    void addKeys(cParsedFileSchema& section) override;
};

class cEditBoxCreator : public cStandInCreator {
public:
    const char* kindName() const override { return "editbox"; }
    void addKeys(cParsedFileSchema& section) override;
};

class cTextButtonCreator : public cStandInCreator {
public:
    const char* kindName() const override { return "textbutton"; }
    void addKeys(cParsedFileSchema& section) override;
};
