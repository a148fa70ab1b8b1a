/*
 * Stores each quad as six vertices in an array that grows as addQuad fills it, and submits them
 * all in one call. The stored origin records where the vertices were last moved, so moveTo shifts
 * by the difference only. addQuad does not add that origin to its rectangle.
 */
#include "ui/ui_sprite_batch.h"

#include <algorithm>
#include <cstdio>

#include "ui/ui_quad.h"

namespace {

// File scope: logged once per program, not per batch.
bool g_overflowLogged = false;

}  // namespace

cUiSpriteBatch::cUiSpriteBatch(int capacity) {
    if (capacity > 0) {
        m_capacity = std::min(capacity, kMaxVertices);
        m_vertices = new RwIm2DVertex[m_capacity]();
    }
}

cUiSpriteBatch::~cUiSpriteBatch() { delete[] m_vertices; }

void cUiSpriteBatch::clear() {
    delete[] m_vertices;
    m_vertices = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_originX = m_originY = 0.0f;
}

void cUiSpriteBatch::rewind() {
    m_count = 0;
    m_originX = m_originY = 0.0f;
}

void cUiSpriteBatch::reserve(int capacity) {
    // The lower bound is the count, so a smaller request still leaves room for the vertices copied
    // below.
    capacity = std::clamp(capacity, m_count, kMaxVertices);
    RwIm2DVertex* grown = new RwIm2DVertex[capacity]();
    std::copy(m_vertices, m_vertices + m_count, grown);
    delete[] m_vertices;
    m_vertices = grown;
    m_capacity = capacity;
}

void cUiSpriteBatch::addQuad(const sUiRect& rect, const sUiRect& uvRect, std::uint32_t colour, float z,
                             float recipZ) {
    if (m_count + 6 > kMaxVertices) {
        if (!g_overflowLogged) {
            std::fprintf(stderr, "ui: sprite batch full at %d vertices, further quads dropped\n", kMaxVertices);
            g_overflowLogged = true;
        }
        return;
    }
    if (m_capacity == 0) {
        reserve(6);
    } else {
        // Doubles until six more fit: 12 in use at capacity 12 grows to 24. The limit check above
        // guarantees that the loop ends.
        int grown = m_capacity;
        while (grown < m_count + 6) grown = std::min(grown * 2, kMaxVertices);
        if (grown != m_capacity) reserve(grown);
    }
    UiBuildQuad(rect, uvRect, m_vertices + m_count, colour, z, recipZ);
    m_count += 6;
}

void cUiSpriteBatch::moveTo(float x, float y) {
    UiMoveVertices(m_vertices, m_count, x - m_originX, y - m_originY);
    m_originX = x;
    m_originY = y;
}

void cUiSpriteBatch::draw() {
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, m_vertices, m_count);
}
