#include "bankwriter/face_head_model.h"

#include "animwriter/face_anims.h"

#include <algorithm>
#include <cstdint>

namespace bankwriter {

namespace {

constexpr std::int32_t kLocalSpaceMatrices = 0x4000;

struct Bounds {
    RwV3d lo{1e30f, 1e30f, 1e30f};
    RwV3d hi{-1e30f, -1e30f, -1e30f};
};

Bounds BoundsOf(const std::vector<RwV3d>& vertices) {
    Bounds b;
    for (const RwV3d& v : vertices) {
        b.lo = RwV3d{std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = RwV3d{std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
    }
    return b;
}

rwwriter::MaterialDesc Colour(const rwwriter::MaterialDesc& like, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    rwwriter::MaterialDesc m = like;
    m.colour[0] = r;
    m.colour[1] = g;
    m.colour[2] = b;
    return m;
}

// A box of the material, centred at c with half extents h, on one bone.
void AddBox(rwwriter::GeometryDesc& g, std::vector<std::uint32_t>& bones, RwV3d c, RwV3d h, std::uint16_t material,
            int bone) {
    const rwwriter::GeometryDesc box = rwwriter::BoxGeometry(1.0f);
    const auto first = static_cast<std::uint16_t>(g.vertices.size());
    for (const RwV3d& v : box.vertices) g.vertices.push_back(RwV3d{c.x + v.x * h.x, c.y + v.y * h.y, c.z + v.z * h.z});
    for (std::size_t i = 0; i < box.triangles.size(); i += 4)
        g.triangles.insert(g.triangles.end(), {static_cast<std::uint16_t>(first + box.triangles[i]),
                                               static_cast<std::uint16_t>(first + box.triangles[i + 1]),
                                               static_cast<std::uint16_t>(first + box.triangles[i + 2]), material});
    bones.insert(bones.end(), box.vertices.size(), static_cast<std::uint32_t>(bone));
}

}  // namespace

ModelDesc FaceHeadModel(const std::string& key, const ModelDesc& plain) {
    ModelDesc model = plain;
    model.key = key;
    rwwriter::ClumpDesc& clump = model.geometry;
    rwwriter::GeometryDesc& g = clump.geometries.at(0);
    const Bounds b = BoundsOf(g.vertices);
    const float w = (b.hi.x - b.lo.x) * 0.5f;  // half width
    const float h = (b.hi.y - b.lo.y) * 0.5f;  // half height
    const float cx = (b.hi.x + b.lo.x) * 0.5f;
    const float cy = (b.hi.y + b.lo.y) * 0.5f;
    const float front = b.hi.z;

    // The head box rides the head bone.
    std::vector<std::uint32_t> bones(g.vertices.size(), animwriter::kFaceHeadNode);
    const rwwriter::MaterialDesc skin = g.materials.at(0);
    g.materials.resize(kFaceMaterials, skin);
    g.materials[kFaceEyes] = Colour(skin, 25, 25, 35);
    g.materials[kFaceBrows] = Colour(skin, 60, 40, 25);
    g.materials[kFaceMouth] = Colour(skin, 80, 15, 20);
    g.materials[kFaceLips] = Colour(skin, 175, 90, 85);
    for (float side : {-1.0f, 1.0f}) {
        const float x = cx + side * 0.4f * w;
        AddBox(g, bones, {x, cy + 0.25f * h, front + 0.3f}, {0.18f * w, 0.12f * h, 0.4f}, kFaceEyes,
               animwriter::kFaceHeadNode);
        AddBox(g, bones, {x, cy + 0.5f * h, front + 0.6f}, {0.25f * w, 0.07f * h, 0.5f}, kFaceBrows,
               animwriter::kFaceBrowNode);
    }
    // The mouth: dark inside, behind an upper lip on the head and a lower
    // lip on the jaw that meet in a thin line; the jaw's drop opens it.
    AddBox(g, bones, {cx, cy - 0.45f * h, front + 0.2f}, {0.4f * w, 0.22f * h, 0.3f}, kFaceMouth,
           animwriter::kFaceHeadNode);
    AddBox(g, bones, {cx, cy - 0.27f * h, front + 0.6f}, {0.45f * w, 0.09f * h, 0.5f}, kFaceLips,
           animwriter::kFaceHeadNode);
    AddBox(g, bones, {cx, cy - 0.52f * h, front + 0.7f}, {0.5f * w, 0.12f * h, 0.55f}, kFaceLips,
           animwriter::kFaceJawNode);

    // A plain root, then the neck owning the hierarchy: the head and,
    // below it, the jaw and the brow.
    clump.frames.resize(1);
    clump.frames[0].hierarchy.clear();
    clump.frames[0].nodeId.reset();
    rwwriter::FrameDesc neck;
    neck.parent = 0;
    neck.nodeId = animwriter::kFaceBoneIds[animwriter::kFaceNeckNode];
    neck.hierarchy = {{animwriter::kFaceBoneIds[0], 0},
                      {animwriter::kFaceBoneIds[1], 0},
                      {animwriter::kFaceBoneIds[2], 3},  // a leaf with a sibling after it
                      {animwriter::kFaceBoneIds[3], 1}};
    // Its matrices in the head's own space: a head is drawn where its
    // clump's frame stands whether or not a face has posed it yet.
    neck.hierarchyFlags = kLocalSpaceMatrices;
    rwwriter::FrameDesc head;
    head.parent = 1;
    head.nodeId = animwriter::kFaceBoneIds[animwriter::kFaceHeadNode];
    head.pos = RwV3d{animwriter::kFaceReferenceHead[0], animwriter::kFaceReferenceHead[1],
                     animwriter::kFaceReferenceHead[2]};
    rwwriter::FrameDesc jaw;
    jaw.parent = 2;
    jaw.nodeId = animwriter::kFaceBoneIds[animwriter::kFaceJawNode];
    jaw.pos = RwV3d{animwriter::kFaceReferenceJaw[0], animwriter::kFaceReferenceJaw[1],
                    animwriter::kFaceReferenceJaw[2]};
    rwwriter::FrameDesc brow;
    brow.parent = 2;
    brow.nodeId = animwriter::kFaceBoneIds[animwriter::kFaceBrowNode];
    clump.frames.insert(clump.frames.end(), {neck, head, jaw, brow});

    rwwriter::SkinDesc s;
    s.numBones = animwriter::kFaceNodes;
    s.indices = bones;
    s.weights.clear();
    for (std::size_t v = 0; v < g.vertices.size(); ++v) s.weights.insert(s.weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    for (const auto& t : kFaceHeadSkinToBone)
        s.skinToBone.insert(s.skinToBone.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1});
    g.skin = s;
    return model;
}

}  // namespace bankwriter
