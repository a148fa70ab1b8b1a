#pragma once
// Textured, coloured UI rectangles as RenderWare 2D triangle lists. UI
// coordinates are 640 units wide: x is scaled by 0.8 onto the 512-pixel
// frame, y is used unchanged. Colours are 0xAABBGGRR words.

#include <cstdint>

#include "platform/rw/rw_im2d.h"
#include "ui/widget.h"

// The reciprocal camera z of every UI vertex.
constexpr float kUiRecipZ = 20.0f;
constexpr float kUiScaleX = 0.8f;

void UiSetVertex(std::uint32_t colour, RwIm2DVertex* vertex, float x, float y, float z, float recipZ, float u,
                 float v);
// Six vertices: (x0,y0) (x0,y1) (x1,y0) (x0,y1) (x1,y1) (x1,y0), the texture
// rectangle's corners with them.
void UiBuildQuad(const sUiRect& rect, const sUiRect& uvRect, RwIm2DVertex* vertices, std::uint32_t colour, float z,
                 float recipZ);
float UiVertexX(const RwIm2DVertex& vertex);
float UiVertexY(const RwIm2DVertex& vertex);
void UiSetVertexXY(RwIm2DVertex* vertex, float x, float y);
// Moves the vertices by (dx, dy) UI units.
void UiMoveVertices(RwIm2DVertex* vertices, int count, float dx, float dy);

class cUiQuad {
public:
    static constexpr int kVertices = 6;

    void clearOrigin() { m_originX = m_originY = 0.0f; }
    // Off screen until built.
    void park();
    void build(const sUiRect& rect, const sUiRect& uvRect, std::uint32_t colour, float z, float recipZ);
    void setColour(std::uint32_t colour);
    void moveTo(float x, float y);
    void draw();

    const RwIm2DVertex* vertices() const { return m_vertices; }
    float originX() const { return m_originX; }
    float originY() const { return m_originY; }

private:
    RwIm2DVertex m_vertices[kVertices] = {};
    float m_originX = 0.0f;
    float m_originY = 0.0f;
};
