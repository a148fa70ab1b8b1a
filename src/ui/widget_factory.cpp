/*
 * Builds one creator per widget kind and a page schema from the keys they declare, then hands each
 * parsed node to the creator whose kind name equals the name of the node's schema. The constructor
 * does all the registration, so the schema is complete before get returns. References taken from
 * get, and the schemas reached through them, end with release; a later get builds a new factory.
 */
#include "ui/widget_factory.h"

#include "core/parsed_file_node.h"
#include "ui/border_widget.h"
#include "ui/button_widget.h"
#include "ui/layout_vocabulary.h"
#include "ui/list_box_widget.h"
#include "ui/combo_box_widget.h"
#include "ui/edit_box_widget.h"
#include "ui/text_button_widget.h"
#include "ui/static_image.h"
#include "ui/ui_image_store.h"

namespace {

std::unique_ptr<cWidgetFactory>& Instance() {
    // File scope: the one widget factory, built at first use and released with the last top page.
    static std::unique_ptr<cWidgetFactory> factory;
    return factory;
}

}  // namespace

cWidgetFactory& cWidgetFactory::get() {
    if (!Instance()) Instance() = std::make_unique<cWidgetFactory>();
    return *Instance();
}

void cWidgetFactory::release() {
    Instance().reset();
    // The root schema has merged the image list schema, so the factory goes first and that schema
    // after it.
    uiimages::ReleaseImageListSchema();
}

bool cWidgetFactory::exists() { return Instance() != nullptr; }

cWidgetFactory::cWidgetFactory()
    : m_border(std::make_unique<cBorderCreator>()),
      m_button(std::make_unique<cButtonCreator>()),
      m_comboBox(std::make_unique<cComboBoxCreator>()),
      m_editBox(std::make_unique<cEditBoxCreator>()),
      m_listBox(std::make_unique<cListBoxCreator>()),
      m_image(std::make_unique<cStaticImageCreator>()),
      m_textButton(std::make_unique<cTextButtonCreator>()),
      m_text(std::make_unique<cStaticTextCreator>()) {
    // This order sets the indices of both m_order and m_sections, so creator(i) and section(i)
    // speak of the same kind.
    cWidgetCreator* order[kCreators] = {m_border.get(),  m_button.get(),     m_comboBox.get(), m_editBox.get(),
                                        m_listBox.get(), m_image.get(), m_textButton.get(), m_text.get()};
    for (int i = 0; i < kCreators; ++i) {
        m_order[i] = order[i];
        m_creators.insert(order[i]->kindName(), order[i]);
        // The kind name serves as section keyword and as table key; createWidget depends on the
        // two being equal.
        auto section = std::make_unique<cParsedFileSchema>(order[i]->kindName(), "end", layout::kKindNaming);
        order[i]->addKeys(*section);
        m_sections.push_back(std::move(section));
    }
    for (const cParsedFileType* t : {&m_default, &m_retainSelection, &m_titled, &m_bareTitle, &m_titleDimensions}) {
        m_root.AddType(t);
    }
    for (auto& section : m_sections) m_root.AddChild(section.get());
    for (const cParsedFileType* t : {&layout::kOnCancel, &layout::kOnSelect, &layout::kOnAltSel, &layout::kOnOptSel}) {
        m_root.AddType(t);
    }
    m_root.Merge(uiimages::ImageListSchema());
    m_root.AddChild(&layout::FontSetSection());
    // Comes last so that the hash is taken over the finished schema.
    m_root.ComputeHash();
}

// Members go in reverse: the section schemas, the key types, the root, the
// creators from text back to border, then the creator table.
cWidgetFactory::~cWidgetFactory() { m_sections.clear(); }

cWidget* cWidgetFactory::createWidget(cWidgetFactory& factory, const cParsedFileNode& node,
                                      const cUiComponentTable& components, const cUiFontSetTable& fontSets,
                                      const cUiSourceRegistry* sources, cWidget* parent) {
    const cParsedFileSchema* schema = node.GetSchema();
    cWidgetCreator* creator = schema ? factory.m_creators.find(schema->GetName()) : nullptr;
    if (!creator) return nullptr;
    cWidget* out = nullptr;
    // The creator's result code is dropped; out stays null unless the creator stores a widget
    // there.
    creator->create(node, components, fontSets, sources, parent, &out);
    return out;
}
