#pragma once
// The layout-page toolkit's fonts, at the least the HUD asks of them: font
// sets by name ("zebfontl", "zebfontn") over our 2D fonts, measuring, and
// texts laid into sprite batches that are moved and drawn. Texts are in
// screen pixels, y downwards. The widget toolkit replaces these.

#include "platform/rw/rw_types.h"
#include "ui/ui_sprite_batch.h"

struct Rt2dFont;

// Counted references: init, copy, assign, isNull, get, release.
template <typename T>
class cRefPtr {
public:
    cRefPtr() = default;
    explicit cRefPtr(T* object) : m_object(object) {
        if (m_object) m_object->addRef();
    }
    cRefPtr(const cRefPtr& other) : cRefPtr(other.m_object) {}
    cRefPtr& operator=(const cRefPtr& other) {
        if (other.m_object) other.m_object->addRef();
        release();
        m_object = other.m_object;
        return *this;
    }
    ~cRefPtr() { release(); }
    bool isNull() const { return m_object == nullptr; }
    T* get() const { return m_object; }
    void release() {
        if (m_object && m_object->dropRef()) delete m_object;
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

class cUiFont {
public:
    explicit cUiFont(Rt2dFont* font) : m_font(font) {}
    // Width in pixels of the text at the font's height.
    float measureText(const char* text) const;
    float height() const;
    // Lays the text into the batches (one per font page; ours have one).
    void drawText(const char* text, cUiSpriteBatch* batches, RwRGBA colour, int align) const;
    Rt2dFont* font() const { return m_font; }

private:
    Rt2dFont* m_font;
};

class cUiFontSet {
public:
    // The set of that name, none when its font cannot be read.
    static cRefPtr<cUiFontSet> create(const char* name);
    ~cUiFontSet();
    cUiFontSet(const cUiFontSet&) = delete;
    cUiFontSet& operator=(const cUiFontSet&) = delete;
    // The page font of a slot (one slot: 0).
    cUiFont* getFont(int slot);

    void addRef() { ++m_refs; }
    // True when the last reference went.
    bool dropRef() { return --m_refs == 0; }
    static int liveSets();

private:
    explicit cUiFontSet(Rt2dFont* font);
    cUiFont m_font;
    int m_refs = 0;
};
