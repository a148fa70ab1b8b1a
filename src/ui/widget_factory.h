#pragma once
// Turns the sections of a page file into widgets through the creator of
// each section's keyword, and owns the page-file schema those creators
// describe. One instance, built on first use and released when the last
// top layout page goes; a rebuilt factory has the same schema hash.

#include <memory>
#include <vector>

#include "core/parsed_file_schema.h"
#include "ui/ui_name_table.h"
#include "ui/widget_creator.h"

class cBorderCreator;
class cButtonCreator;
class cComboBoxCreator;
class cEditBoxCreator;
class cListBoxCreator;
class cStaticImageCreator;
class cTextButtonCreator;
class cStaticTextCreator;

class cWidgetFactory {
public:
    static constexpr int kCreators = 8;

    static cWidgetFactory& get();
    static void release();
    static bool exists();

    // The widget of the node, or null when its keyword has no creator or
    // the creator made none.
    static cWidget* createWidget(cWidgetFactory& factory, const cParsedFileNode& node,
                                 const cUiComponentTable& components, const cUiFontSetTable& fontSets,
                                 const cUiSourceRegistry* sources, cWidget* parent);

    const cParsedFileSchema& pageSchema() const { return m_root; }
    cWidgetCreator* creator(int index) const { return m_order[index]; }
    const cParsedFileSchema& section(int index) const { return *m_sections[index]; }

    // The page-level value types.
    const cParsedFileType& defaultKey() const { return m_default; }
    const cParsedFileType& retainSelection() const { return m_retainSelection; }
    const cParsedFileType& titled() const { return m_titled; }
    const cParsedFileType& bareTitle() const { return m_bareTitle; }
    const cParsedFileType& titleDimensions() const { return m_titleDimensions; }

    cWidgetFactory();
    ~cWidgetFactory();
    cWidgetFactory(const cWidgetFactory&) = delete;
    cWidgetFactory& operator=(const cWidgetFactory&) = delete;

private:
    cUiNameTable<cWidgetCreator> m_creators;
    std::unique_ptr<cBorderCreator> m_border;
    std::unique_ptr<cButtonCreator> m_button;
    std::unique_ptr<cComboBoxCreator> m_comboBox;
    std::unique_ptr<cEditBoxCreator> m_editBox;
    std::unique_ptr<cListBoxCreator> m_listBox;
    std::unique_ptr<cStaticImageCreator> m_image;
    std::unique_ptr<cTextButtonCreator> m_textButton;
    std::unique_ptr<cStaticTextCreator> m_text;
    cWidgetCreator* m_order[kCreators] = {};
    cParsedFileSchema m_root;
    std::vector<std::unique_ptr<cParsedFileSchema>> m_sections;
    cParsedFileType m_default{"default", {eParsedKindString}};
    cParsedFileType m_retainSelection{"retainselection"};
    cParsedFileType m_titled{"title", {eParsedKindString, eParsedKindString}};
    cParsedFileType m_bareTitle{"title"};
    cParsedFileType m_titleDimensions{"titledimensions", {eParsedKindInteger, eParsedKindInteger, eParsedKindInteger}};
};
