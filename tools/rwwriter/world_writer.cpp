/*
 * Turns a triangle list into a world chunk: Builder cuts the triangles into a binary tree,
 * WriteNode turns each leaf into a sector with its own vertices, and WriteWorld wraps the result
 * with header, materials and extension. The tree is written into a separate buffer first, because
 * the header in front of it needs totals that come out of that pass. Input is checked before
 * anything is built, since the later steps index vertices without tests of their own.
 */
#include "rwwriter/world_writer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_geometry.h"

namespace rwwriter {
namespace {

// Bounds the recursion: a node this deep becomes a sector however many triangles it holds.
constexpr int kMaxDepth = 40;

float Axis(const RwV3d& v, int a) {
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

// The conditional yields the member itself, so the assignment writes into v.
void SetAxis(RwV3d& v, int a, float value) {
    (a == 0 ? v.x : a == 1 ? v.y : v.z) = value;
}

// A leaf uses region and triangles, which are indices into the description's triangle list. An
// inner node uses axis, the three values and both children, and its triangle list stays empty.
struct Node {
    bool leaf = true;
    int axis = 0;
    float value = 0;
    float leftValue = 0;
    float rightValue = 0;
    RwBBox region{};
    std::vector<std::uint32_t> triangles;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

// Refers to the description without copying it, so the description must outlive the builder. The
// two counters add up over the whole recursion.
class Builder {
public:
    explicit Builder(const WorldDesc& desc) : m_desc(desc) {}

    std::unique_ptr<Node> Build(const RwBBox& region, std::vector<std::uint32_t> tris, int depth) {
        auto node = std::make_unique<Node>();
        node->region = region;
        // The limit is at least 1, so an empty list always ends here and tris[0] below exists.
        if (static_cast<int>(tris.size()) <= std::max(1, m_desc.maxTrianglesPerSector) || depth >= kMaxDepth) {
            node->triangles = std::move(tris);
            ++m_sectors;
            return node;
        }
        // Split along the axis the triangles spread most over, so that a flat
        // floor in a tall box is still cut into tiles.
        float spread[3] = {};
        for (int a = 0; a < 3; ++a) {
            float lo = Centre(tris[0], a), hi = lo;
            for (std::uint32_t t : tris) {
                lo = std::min(lo, Centre(t, a));
                hi = std::max(hi, Centre(t, a));
            }
            spread[a] = hi - lo;
        }
        // On equal spreads x is preferred to y, and y to z.
        const int axis = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : spread[1] >= spread[2] ? 1 : 2;
        std::vector<float> centres;
        centres.reserve(tris.size());
        for (std::uint32_t t : tris) {
            centres.push_back(Centre(t, axis));
        }
        // nth_element reorders its input, so it works on a copy: centres[i] must stay paired with
        // tris[i].
        std::vector<float> sorted = centres;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        // The upper median: centres 1, 2, 3, 4 give 3, which sends 1 and 2 left and 3 and 4 right.
        const float value = sorted[sorted.size() / 2];
        std::vector<std::uint32_t> left;
        std::vector<std::uint32_t> right;
        for (std::size_t i = 0; i < tris.size(); ++i) {
            (centres[i] < value ? left : right).push_back(tris[i]);
        }
        // If no centre lies below the median, as with 5, 5, 5, the plane separates nothing and
        // splitting again would change nothing. The triangles then stay together in one sector,
        // even above the limit.
        if (left.empty() || right.empty()) {
            node->triangles = std::move(tris);
            ++m_sectors;
            return node;
        }
        float leftMax = value;
        float rightMin = value;
        // Triangles are sorted by centre and not cut, so they may reach over the plane. With the
        // plane at 3, a left triangle ending at 3.5 gives leftValue 3.5, and a right one starting
        // at 2.8 gives rightValue 2.8.
        for (std::uint32_t t : left) leftMax = std::max(leftMax, Extreme(t, axis, true));
        for (std::uint32_t t : right) rightMin = std::min(rightMin, Extreme(t, axis, false));
        node->leaf = false;
        node->axis = axis;
        node->value = value;
        node->leftValue = leftMax;
        node->rightValue = rightMin;
        RwBBox leftRegion = region;
        RwBBox rightRegion = region;
        // The regions are cut at the plane itself, so a triangle that reaches over it sticks out
        // of its sector's box.
        SetAxis(leftRegion.sup, axis, value);
        SetAxis(rightRegion.inf, axis, value);
        ++m_planes;
        node->left = Build(leftRegion, std::move(left), depth + 1);
        node->right = Build(rightRegion, std::move(right), depth + 1);
        return node;
    }

    int Sectors() const { return m_sectors; }
    int Planes() const { return m_planes; }

private:
    float Centre(std::uint32_t t, int axis) const {
        const WorldTriangle& tri = m_desc.triangles[t];
        return (Axis(m_desc.vertices[tri.v[0]], axis) + Axis(m_desc.vertices[tri.v[1]], axis) +
                Axis(m_desc.vertices[tri.v[2]], axis)) /
               3.0f;
    }
    float Extreme(std::uint32_t t, int axis, bool high) const {
        const WorldTriangle& tri = m_desc.triangles[t];
        float v = Axis(m_desc.vertices[tri.v[0]], axis);
        for (int k = 1; k < 3; ++k) {
            const float w = Axis(m_desc.vertices[tri.v[k]], axis);
            v = high ? std::max(v, w) : std::min(v, w);
        }
        return v;
    }

    const WorldDesc& m_desc;
    int m_sectors = 0;
    int m_planes = 0;
};

// prelit and uvs are either empty or run parallel to vertices.
struct SectorData {
    std::vector<RwV3d> vertices;
    std::vector<RwRGBA> prelit;
    std::vector<RwTexCoords> uvs;
    std::vector<RpTriangle> triangles;
};

// Copies the vertices the triangles use, in order of first use, and renumbers the triangles.
// Triangles (7, 3, 9) and (9, 3, 12) become (0, 1, 2) and (2, 1, 3) with four vertices. A vertex
// used by several sectors is copied into each of them.
SectorData LocalSector(const WorldDesc& desc, const std::vector<std::uint32_t>& tris) {
    SectorData out;
    // Maps a world index to its local index; -1 means not copied yet.
    std::vector<std::int32_t> remap(desc.vertices.size(), -1);
    for (std::uint32_t t : tris) {
        const WorldTriangle& tri = desc.triangles[t];
        RpTriangle local{};
        for (int k = 0; k < 3; ++k) {
            std::int32_t& slot = remap[tri.v[k]];
            if (slot < 0) {
                slot = static_cast<std::int32_t>(out.vertices.size());
                out.vertices.push_back(desc.vertices[tri.v[k]]);
                if (!desc.prelit.empty()) out.prelit.push_back(desc.prelit[tri.v[k]]);
                if (!desc.uvs.empty()) out.uvs.push_back(desc.uvs[tri.v[k]]);
            }
            local.vertIndex[k] = static_cast<std::uint16_t>(slot);
        }
        local.matIndex = tri.material;
        out.triangles.push_back(local);
    }
    // Local indices have 16 bits and reach 65535, so 65536 vertices still fit. Testing after the
    // loop is early enough, because the throw discards the indices that wrapped.
    if (out.vertices.size() > 0x10000) {
        throw std::invalid_argument("world writer: a sector needs more than 65536 vertices");
    }
    return out;
}

// The upper corner goes first, then the lower one.
void WriteBox(ChunkWriter& out, const RwBBox& box) {
    out.F32(box.sup.x);
    out.F32(box.sup.y);
    out.F32(box.sup.z);
    out.F32(box.inf.x);
    out.F32(box.inf.y);
    out.F32(box.inf.z);
}

void WriteCollision(ChunkWriter& out, const SectorData& sector, int leafSize) {
    // A sector without triangles gets no collision chunk.
    if (sector.triangles.empty()) {
        return;
    }
    RpCollTree* tree = RpCollTreeBuild(sector.vertices.data(), sector.triangles.data(),
                                       static_cast<RwInt32>(sector.triangles.size()), leafSize);
    if (tree == nullptr) {
        throw std::runtime_error("world writer: collision tree could not be built");
    }
    out.Begin(rpCOLLISIONPLUGINID);
    out.U32(static_cast<std::uint32_t>(tree->numNodes));
    out.U32(static_cast<std::uint32_t>(tree->numMapEntries));
    out.Bytes(tree->nodes, sizeof(RpCollTreeNode) * static_cast<std::size_t>(tree->numNodes));
    out.Bytes(tree->map, sizeof(RwUInt16) * static_cast<std::size_t>(tree->numMapEntries));
    out.End();
    // The tree belongs to this function and is released once its nodes and map have been written.
    RpCollTreeDestroy(tree);
}

// Writes the node and everything below it, left before right, and adds each sector's vertex count
// to vertexTotal.
void WriteNode(ChunkWriter& out, const WorldDesc& desc, const Node& node, std::uint32_t& vertexTotal) {
    if (!node.leaf) {
        out.Begin(0x0A);
        out.Begin(0x01);
        // Stored as the byte offset of the axis within a vector of three floats: x is 0, y is 4, z
        // is 8.
        out.I32(node.axis * 4);
        out.F32(node.value);
        out.F32(node.leftValue);
        out.F32(node.rightValue);
        out.End();
        WriteNode(out, desc, *node.left, vertexTotal);
        WriteNode(out, desc, *node.right, vertexTotal);
        out.End();
        return;
    }
    const SectorData sector = LocalSector(desc, node.triangles);
    vertexTotal += static_cast<std::uint32_t>(sector.vertices.size());
    out.Begin(0x09);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(sector.triangles.size()));
    out.U32(static_cast<std::uint32_t>(sector.vertices.size()));
    WriteBox(out, node.region);
    out.Bytes(sector.vertices.data(), sizeof(RwV3d) * sector.vertices.size());
    // Colours come before texture coordinates. Nothing in the sector says whether they are
    // present; that is told by bits 0x08 and 0x04 of the world's format word.
    if (!sector.prelit.empty()) out.Bytes(sector.prelit.data(), sizeof(RwRGBA) * sector.prelit.size());
    if (!sector.uvs.empty()) out.Bytes(sector.uvs.data(), sizeof(RwTexCoords) * sector.uvs.size());
    out.Bytes(sector.triangles.data(), sizeof(RpTriangle) * sector.triangles.size());
    out.End();
    // The extension chunk is written even when it stays empty.
    out.Begin(0x03);
    if (desc.collision) {
        WriteCollision(out, sector, desc.leafSize);
    }
    out.End();
    out.End();
}

RwBBox Bounds(const WorldDesc& desc) {
    // A given box is used as it is and is not checked against the vertices.
    if (desc.box) {
        return *desc.box;
    }
    if (desc.vertices.empty()) {
        return RwBBox{RwV3d{0, 0, 0}, RwV3d{0, 0, 0}};
    }
    RwBBox box{desc.vertices[0], desc.vertices[0]};
    for (const RwV3d& p : desc.vertices) {
        box.inf = RwV3d{std::min(box.inf.x, p.x), std::min(box.inf.y, p.y), std::min(box.inf.z, p.z)};
        box.sup = RwV3d{std::max(box.sup.x, p.x), std::max(box.sup.y, p.y), std::max(box.sup.z, p.z)};
    }
    return box;
}

}  // namespace

void WriteWorld(ChunkWriter& out, const WorldDesc& desc) {
    if ((!desc.uvs.empty() && desc.uvs.size() != desc.vertices.size()) ||
        (!desc.prelit.empty() && desc.prelit.size() != desc.vertices.size())) {
        throw std::invalid_argument("world writer: texture coordinates or pre-lit colours do not match the vertices");
    }
    // LocalSector and Builder index by these numbers directly, so a bad one has to be caught here.
    for (std::size_t i = 0; i < desc.triangles.size(); ++i) {
        const WorldTriangle& t = desc.triangles[i];
        if (t.v[0] >= desc.vertices.size() || t.v[1] >= desc.vertices.size() || t.v[2] >= desc.vertices.size() ||
            t.material >= desc.materials.size()) {
            throw std::invalid_argument("world writer: triangle " + std::to_string(i) +
                                        " names a vertex or material that is not there");
        }
    }
    std::vector<std::uint32_t> all(desc.triangles.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    const RwBBox box = Bounds(desc);
    Builder builder(desc);
    const std::unique_ptr<Node> root = builder.Build(box, std::move(all), 0);

    // Vertex totals are known once the sectors are laid out: write the tree
    // first into its own buffer.
    ChunkWriter tree;
    std::uint32_t vertexTotal = 0;
    WriteNode(tree, desc, *root, vertexTotal);

    out.Begin(0x0B);
    out.Begin(0x01);
    // Bits 0x02 to 0x10 of the caller's flags are dropped, so that 0x04 and 0x08 follow from the
    // arrays really given. Flags of 0x66 without either array give 0x60 | 0x02 = 0x62.
    std::uint32_t format = 0x02 | (desc.flags & ~std::uint32_t{0x1E});
    if (!desc.uvs.empty()) format |= 0x04;
    if (!desc.prelit.empty()) format |= 0x08;
    out.U32(format);
    WriteBox(out, box);
    out.U32(static_cast<std::uint32_t>(desc.triangles.size()));
    // Counts copies, so vertices shared between sectors make this larger than the number of
    // distinct vertices used.
    out.U32(vertexTotal);
    out.U32(static_cast<std::uint32_t>(builder.Planes()));
    out.U32(static_cast<std::uint32_t>(builder.Sectors()));
    out.U32(0);
    out.End();
    WriteMaterialList(out, desc.materials);
    out.Bytes(tree.Data().data(), tree.Data().size());
    WriteExtension(out, desc.plugins);
    out.End();
}

std::vector<std::uint8_t> WriteWorld(const WorldDesc& desc) {
    ChunkWriter out;
    WriteWorld(out, desc);
    return out.Take();
}

}  // namespace rwwriter
