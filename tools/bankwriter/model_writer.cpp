/*
 * Turns one model description into either of two forms that share their ids and part bodies.
 * PartId and PartBody settle what a part is called and what it holds, and Part joins them into a
 * record, so the part references in ModelBody match the records written unless modelRecordEntry
 * replaces one. ModelRecords nests parts and values as records of their own, while BankModel
 * writes them as one flat run in a fixed order.
 */
#include "bankwriter/model_writer.h"

#include "godwriter/god_records.h"

namespace bankwriter {

namespace {

// Indexed by ModelPart, so the order must follow the enum.
constexpr const char* kPartSuffix[4] = {"+Record", "+Textures", "+Geometry", "+Collision"};

GodRecordTree Part(const ModelDesc& model, ModelPart part, std::uint32_t fileKey = 0) {
    GodRecordTree tree(PartId(model, part), PartBody(model, part));
    tree.fileKey = fileKey;
    return tree;
}

// Only a container carries the attach points and default translations; a plain clump is written
// without either.
Bytes ClumpChunk(const ModelDesc& model, const rwwriter::ClumpDesc& clump, bool container) {
    if (!container) return rwwriter::WriteClump(clump);
    animwriter::ModelContainer c;
    c.clump = clump;
    c.attachPoints = model.attachPoints;
    c.defaultTranslations = model.defaultTranslations;
    return animwriter::WriteModelContainer(c);
}

}  // namespace

// An overriding id changes the model's own id alone; the part ids still come from the key.
GodID ModelId(const ModelDesc& model) { return model.id.value_or(GodKey(model.key)); }

GodID PartId(const ModelDesc& model, ModelPart part) {
    if (part == kTexturesPart && !model.textures) return GodID{};
    // With neither a clump nor a key of its own, the collision part takes the geometry's id: for
    // the key "Crate" and no part keys, entries 2 and 4 both name "Crate+Geometry".
    if (part == kCollisionPart && !model.collision && !model.partKeys[part]) return PartId(model, kGeometryPart);
    return GodKey(model.partKeys[part].value_or(model.key + kPartSuffix[part]));
}

GodID Value3Id(const ModelDesc& model) { return GodKey(model.key + "+Value3"); }
GodID Value5RefId(const ModelDesc& model) { return GodKey(model.key + "+Value5Ref"); }
GodID Value5Id(const ModelDesc& model) { return GodKey(model.key + "+Value5"); }

Bytes ModelBody(const ModelDesc& model) {
    return GodBodies::Refs({{1, PartId(model, kGeometryPart)},
                            {2, PartId(model, kTexturesPart)},
                            {3, Value3Id(model)},
                            {4, PartId(model, kCollisionPart)},
                            {5, Value5RefId(model)},
                            {6, model.modelRecordEntry.value_or(PartId(model, kModelRecordPart))}});
}

Bytes PartBody(const ModelDesc& model, ModelPart part) {
    switch (part) {
        case kModelRecordPart: {
            if (model.uvAnims.empty()) return {};
            rwwriter::ChunkWriter w;
            rwwriter::WriteUvAnimDictionary(w, model.uvAnims);
            return w.Take();
        }
        case kTexturesPart: {
            if (!model.textures) return {};
            rwwriter::TexDictionaryDesc d;
            if (model.textures) d.textures = *model.textures;
            return rwwriter::WriteTexDictionary(d);
        }
        // The list's presence decides, not its size: an empty list of attach points still makes a
        // container.
        case kGeometryPart: return ClumpChunk(model, model.geometry, model.attachPoints.has_value());
        case kCollisionPart: return ClumpChunk(model, model.collision.value_or(model.geometry), false);
    }
    return {};
}

GodRecordTree ModelRecords(const ModelDesc& model) {
    GodRecordTree tree(ModelId(model), ModelBody(model));
    tree.Nest(Part(model, kModelRecordPart));
    if (model.textures) tree.Nest(Part(model, kTexturesPart));
    tree.Nest(Part(model, kGeometryPart, model.geometryFileKey));
    // When the ids are equal, the geometry record already answers both entries, so no second
    // record of that id is nested.
    if (PartId(model, kCollisionPart) != PartId(model, kGeometryPart))
        tree.Nest(Part(model, kCollisionPart, model.collisionFileKey));
    tree.Nest(GodRecords::Value(Value3Id(model), model.value3));
    tree.Nest(GodRecords::Ref(Value5RefId(model), Value5Id(model)));
    tree.Nest(GodRecords::Value(Value5Id(model), model.value5));
    return tree;
}

// None of the four sub-records is left out: without textures the second has the id (0, 0) and an
// empty body. The two values are bare words here, not records, and value 5 comes first.
Bytes BankModel(const ModelDesc& model) {
    Bytes out;
    GodWriteRecord(GodRecordTree(ModelId(model), ModelBody(model)), out);
    GodPut32(out, model.value5);
    GodPut32(out, model.value3);
    GodWriteRecord(Part(model, kModelRecordPart), out);
    GodWriteRecord(Part(model, kTexturesPart), out);
    GodWriteRecord(Part(model, kGeometryPart, model.geometryFileKey), out);
    GodWriteRecord(Part(model, kCollisionPart, model.collisionFileKey), out);
    return out;
}

ModelDesc BoxModel(const std::string& key, float half, const std::string& texture) {
    ModelDesc m;
    m.key = key;
    rwwriter::MaterialDesc material;
    material.texture = texture;
    m.geometry.geometries.push_back(rwwriter::BoxGeometry(half, material));
    m.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    m.textures = std::vector<rwwriter::TextureDesc>{rwwriter::SolidTexture(texture, 4, 4, 120, 90, 60)};
    // The dictionary's one texture bears the name the material refers to.
    return m;
}

}  // namespace bankwriter
