#pragma once
// Writes models as the database reads them: the model record (type 3) with
// its model record (58), texture dictionary (7) and two DFF clumps (6),
// either as level data (record trees, in the order their requests come) or
// as one bank model (the model, two values and the four sub-records that
// follow it in a bank file).

#include "animwriter/model_container_writer.h"
#include "godwriter/god_writer.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bankwriter {

using Bytes = std::vector<std::uint8_t>;

enum ModelPart { kModelRecordPart = 0, kTexturesPart = 1, kGeometryPart = 2, kCollisionPart = 3 };

struct ModelDesc {
    // The model's id is made from the key, its parts' from the key and
    // "+Record", "+Textures", "+Geometry" and "+Collision", unless partKeys
    // names them.
    std::string key;
    std::array<std::optional<std::string>, 4> partKeys;
    rwwriter::ClumpDesc geometry;
    // None: the geometry's clump is the collision clump too.
    std::optional<rwwriter::ClumpDesc> collision;
    // A model container with attach points instead of a plain clump.
    std::optional<std::vector<animwriter::AttachPointDesc>> attachPoints;
    // None: the model has no texture dictionary (its entry holds (0, 0)).
    std::optional<std::vector<rwwriter::TextureDesc>> textures;
    // Empty: the model record has no body.
    std::vector<rwwriter::UvAnimDesc> uvAnims;
    std::uint32_t value3 = 0;
    std::uint32_t value5 = 0;
    // Non-zero: the DFF records may share their clump with others of the
    // same key and length.
    std::uint32_t geometryFileKey = 0;
    std::uint32_t collisionFileKey = 0;
    // Written instead of the key's id (for malformed files).
    std::optional<GodID> id;
    // What the kind-6 entry names instead of the model record part.
    std::optional<GodID> modelRecordEntry;
    // The container's default translations of the hierarchy's nodes (three
    // per node), where an animated skeleton's bones sit; none without.
    std::vector<float> defaultTranslations;
};

GodID ModelId(const ModelDesc& model);
GodID PartId(const ModelDesc& model, ModelPart part);
// The ids of the values the level-data form names (kind 3, and kind 5
// through a deferred reference).
GodID Value3Id(const ModelDesc& model);
GodID Value5RefId(const ModelDesc& model);
GodID Value5Id(const ModelDesc& model);

// The model's six reference entries.
Bytes ModelBody(const ModelDesc& model);
// The bodies of the parts: a UV-animation dictionary chunk (or nothing), a
// texture dictionary chunk, a clump or model container chunk.
Bytes PartBody(const ModelDesc& model, ModelPart part);

// Level data: the model and, nested after it in the order the requests
// come, its parts and values.
GodRecordTree ModelRecords(const ModelDesc& model);
// A bank model: the model's header and body, value 5, value 3, then the
// four sub-records.
Bytes BankModel(const ModelDesc& model);

// A box model with one texture: a handy model for tests and the demo.
ModelDesc BoxModel(const std::string& key, float half, const std::string& texture);

}  // namespace bankwriter
