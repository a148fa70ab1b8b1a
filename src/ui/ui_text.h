#pragma once
// The text a widget shows: a string in the font and colour of the widget's
// state, aligned in a rectangle, wrapped over lines or cut to one line with
// the ellipsis. Its glyph quads are kept in four batches (one per font
// page) and rebuilt only when the string, state, size, alignment or wrap
// changes; in the highlight state the colour pulses on every drawn frame.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ui_font_set.h"
#include "ui/ui_sprite_batch.h"
#include "ui/widget.h"

class cUiDrawContext;

class cUiTextSource;
class cUiTextTarget;

// The binding of a text source and its target: whichever dies first clears
// its side, so neither reaches a dead object.
struct sUiTextLink {
    cUiTextSource* source;
    cUiTextTarget* target;
};

// What a text source drives.
class cUiTextTarget {
public:
    cUiTextTarget() = default;
    cUiTextTarget(const cUiTextTarget&) = delete;
    cUiTextTarget& operator=(const cUiTextTarget&) = delete;
    virtual ~cUiTextTarget() {
        if (m_link) m_link->target = nullptr;
    }
    virtual void setState(std::int32_t state) = 0;
    virtual void setText(const std::string& text) = 0;
    // The source driving this target while it lives.
    cUiTextSource* boundTextSource() const { return m_link ? m_link->source : nullptr; }

private:
    friend class cUiTextSource;
    std::shared_ptr<sUiTextLink> m_link;
};

class cUiText {
public:
    static constexpr std::uint32_t kPulseFrames = 50;

    cUiText(const cUiFontSet* fontSet, const sUiRect& rect, std::int32_t alignment, std::int32_t verticalMode);
    virtual ~cUiText() = default;
    cUiText(const cUiText&) = delete;
    cUiText& operator=(const cUiText&) = delete;

    virtual sUiRect getRect() const { return m_rect; }
    // A new size rebuilds; a new corner alone moves the quads.
    virtual void setRect(const sUiRect& rect);
    virtual std::int32_t isHidden() const { return m_hidden; }
    virtual void setHidden(std::int32_t hidden) { m_hidden = hidden; }

    void setText(const std::string& text);
    void setText(const char* text);
    void setState(std::int32_t state);
    void setAlignment(std::int32_t alignment);
    void setWrap(std::int32_t wrap);
    // UI units of the first length characters (-1 all) in the state's font.
    int measure(const char* chars, int length) const;
    void show();
    // Frees the quads.
    void hide();
    void draw(cUiDrawContext* context);

    const std::string& text() const { return m_string; }
    std::int32_t state() const { return m_state; }
    std::uint32_t pulse() const { return m_pulse; }
    std::int32_t verticalOffset() const { return m_verticalOffset; }
    const cUiSpriteBatch& batch(int page) const { return m_batches[page]; }
    // The colour the last rebuild used.
    std::uint32_t builtColour() const { return m_builtColour; }
    int rebuilds() const { return m_rebuilds; }

private:
    const cUiFont* font() const;
    std::uint32_t stateColour() const;
    void rebuild();
    void place();

    cUiSpriteBatch m_batches[cUiFont::kBatches];
    std::string m_string;
    const cUiFontSet* m_fontSet;
    sUiRect m_rect;
    std::int32_t m_verticalOffset = 0;
    std::uint32_t m_pulse = 0;
    std::int32_t m_state = 0;
    std::int32_t m_alignment;
    std::int32_t m_verticalMode;
    std::int32_t m_hidden = 0;
    std::int32_t m_wrap = 1;
    std::uint32_t m_builtColour = 0;
    int m_rebuilds = 0;
    std::string m_cut;  // the drawn beginning and ellipsis of a cut line
};
