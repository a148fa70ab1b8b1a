/*
 * Builds rectangles as six screen vertices and changes them in place. The free functions convert
 * between UI units and screen positions, scaling x on the way in and dividing it on the way out.
 * cUiQuad holds one such set with an origin, and its moves are worked out as the distance from
 * that origin.
 */
#include "ui/ui_quad.h"

void UiSetVertex(std::uint32_t colour, RwIm2DVertex* vertex, float x, float y, float z, float recipZ, float u,
                 float v) {
    RwIm2DVertexSetScreenX(vertex, x * kUiScaleX);
    RwIm2DVertexSetScreenY(vertex, y);
    RwIm2DVertexSetScreenZ(vertex, z);
    RwIm2DVertexSetRecipCameraZ(vertex, recipZ);
    RwIm2DVertexSetU(vertex, u, recipZ);
    RwIm2DVertexSetV(vertex, v, recipZ);
    // Red is the lowest byte: 0x80FF4020 gives red 0x20, green 0x40, blue 0xFF and alpha 0x80.
    RwIm2DVertexSetIntRGBA(vertex, static_cast<RwInt32>(colour & 0xff), static_cast<RwInt32>(colour >> 8 & 0xff),
                           static_cast<RwInt32>(colour >> 16 & 0xff), static_cast<RwInt32>(colour >> 24));
}

void UiBuildQuad(const sUiRect& r, const sUiRect& uv, RwIm2DVertex* v, std::uint32_t colour, float z, float recipZ) {
    // A triangle list shares no vertices, so the two corners on the diagonal, left bottom and
    // right top, are written twice.
    UiSetVertex(colour, &v[0], r.left, r.top, z, recipZ, uv.left, uv.top);
    UiSetVertex(colour, &v[1], r.left, r.bottom, z, recipZ, uv.left, uv.bottom);
    UiSetVertex(colour, &v[2], r.right, r.top, z, recipZ, uv.right, uv.top);
    UiSetVertex(colour, &v[3], r.left, r.bottom, z, recipZ, uv.left, uv.bottom);
    UiSetVertex(colour, &v[4], r.right, r.bottom, z, recipZ, uv.right, uv.bottom);
    UiSetVertex(colour, &v[5], r.right, r.top, z, recipZ, uv.right, uv.top);
}

float UiVertexX(const RwIm2DVertex& vertex) { return vertex.x / kUiScaleX; }

float UiVertexY(const RwIm2DVertex& vertex) { return vertex.y; }

void UiSetVertexXY(RwIm2DVertex* vertex, float x, float y) {
    RwIm2DVertexSetScreenX(vertex, x * kUiScaleX);
    RwIm2DVertexSetScreenY(vertex, y);
}

void UiMoveVertices(RwIm2DVertex* vertices, int count, float dx, float dy) {
    for (int i = 0; i < count; ++i) {
        // Reading back in UI units keeps dx in the same units: a screen x of 80 is 100, and moved
        // by 10 it is stored as 88.
        UiSetVertexXY(&vertices[i], UiVertexX(vertices[i]) + dx, UiVertexY(vertices[i]) + dy);
    }
}

void cUiQuad::park() {
    for (RwIm2DVertex& v : m_vertices) UiSetVertex(0, &v, -1000.0f, -1000.0f, 1.0f, kUiRecipZ, 0.0f, 0.0f);
}

void cUiQuad::build(const sUiRect& rect, const sUiRect& uvRect, std::uint32_t colour, float z, float recipZ) {
    // The corners are absolute and the origin is left as it was, so a later moveTo still counts
    // from the old origin.
    UiBuildQuad(rect, uvRect, m_vertices, colour, z, recipZ);
}

void cUiQuad::setColour(std::uint32_t colour) {
    for (RwIm2DVertex& v : m_vertices) {
        RwIm2DVertexSetIntRGBA(&v, static_cast<RwInt32>(colour & 0xff), static_cast<RwInt32>(colour >> 8 & 0xff),
                               static_cast<RwInt32>(colour >> 16 & 0xff), static_cast<RwInt32>(colour >> 24));
    }
}

void cUiQuad::moveTo(float x, float y) {
    // Needs the old origin, so it comes before the assignments. From origin 0, moveTo(10, 5)
    // shifts by 10 and 5; moveTo(30, 5) then shifts by 20 and 0.
    UiMoveVertices(m_vertices, kVertices, x - m_originX, y - m_originY);
    m_originX = x;
    m_originY = y;
}

void cUiQuad::draw() { RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, m_vertices, kVertices); }
