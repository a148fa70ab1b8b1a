/*
 * Wraps an image component and a text object as widgets that only show something, and declares the
 * creators that make them from page nodes. The image widget inherits its drawing and rectangle,
 * while the text widget owns a cUiText and forwards showing, drawing and geometry to it. Both
 * answer 0 from acceptsFocus(), which keeps a page from choosing them as its first focus.
 */
#pragma once
// The passive widgets of a page: an image showing one component, and a
// text (optionally driven by a text source). Neither takes the focus;
// giving them an event or the focus is a programming error.

#include <memory>
#include <string>

#include "ui/component_widget.h"
#include "ui/ui_text.h"
#include "ui/widget_creator.h"

class cUiTextSource;

class cStaticImage : public cComponentWidget {
public:
    cStaticImage(const cUiImageList* imageList, const sUiRect& rect, cWidget* parent)
        : cComponentWidget(imageList, rect, parent) {}

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override { return 0; }
    void update(float) override {}
    void getRect(sUiRect* rect) override { cComponentWidget::getRect(rect); }
    void onFocus() override;
    void onUnfocus() override;
};

// Being a cUiTextTarget lets a text source hold this widget and push new text through setText()
// without knowing its class.
class cStaticText : public cWidget, public cUiTextTarget {
public:
    cStaticText(const cUiFontSet* fontSet, const sUiRect& rect, std::int32_t alignment, cUiTextSource* source,
                cWidget* parent);

    int handleEvent(const sUiEvent& event) override;
    void show() override { m_text->show(); }
    void hide() override { m_text->hide(); }
    int acceptsFocus() override { return 0; }
    void update(float) override {}
    void draw(cUiDrawContext* context) override { m_text->draw(context); }
    void getRect(sUiRect* rect) override { *rect = m_text->getRect(); }
    void onFocus() override;
    void onUnfocus() override;

    // Nothing in this class derives a state, so the text keeps its last one until a caller sets
    // another.
    void setState(std::int32_t state) override { m_text->setState(state); }
    void setText(const std::string& text) override { m_text->setText(text); }
    sUiRect textRect() const { return m_text->getRect(); }
    void setRect(const sUiRect& rect) { m_text->setRect(rect); }
    int isHidden() const { return m_text->isHidden(); }
    void setHidden(int hidden) { m_text->setHidden(hidden); }
    const cUiText& text() const { return *m_text; }

private:
    // Made in the constructor and not replaced afterwards, so the forwarding methods use it
    // without a null test.
    std::unique_ptr<cUiText> m_text;
};

class cStaticImageCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "image"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};

// Left by default; "aligncentre", then "alignright".
class cStaticTextCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "text"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
