#pragma once
// A growing array of UI quads drawn with one triangle-list call, whatever
// texture and render states the caller set: one batch per font page of a
// text, and the HUD's texts.

#include <cstdint>

#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_types.h"
#include "ui/widget.h"

class cUiSpriteBatch {
public:
    // Doubling stops here; further quads are dropped (logged once).
    static constexpr int kMaxVertices = 1 << 20;

    cUiSpriteBatch() = default;
    explicit cUiSpriteBatch(int capacity);
    ~cUiSpriteBatch();
    cUiSpriteBatch(const cUiSpriteBatch&) = delete;
    cUiSpriteBatch& operator=(const cUiSpriteBatch&) = delete;

    // Frees the array: count, capacity and origin back to 0.
    void clear();
    // Empties the batch and keeps its array: count and origin back to 0.
    void rewind();
    // A new array of that many vertices holding the ones in use.
    void reserve(int capacity);
    void addQuad(const sUiRect& rect, const sUiRect& uvRect, std::uint32_t colour, float z, float recipZ);
    // Moves every vertex in use by the change of origin, UI units.
    void moveTo(float x, float y);
    // Draws the vertices in use, an empty batch too (0 vertices).
    void draw();

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    const RwIm2DVertex* vertices() const { return m_vertices; }
    float originX() const { return m_originX; }
    float originY() const { return m_originY; }

private:
    RwIm2DVertex* m_vertices = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
};
