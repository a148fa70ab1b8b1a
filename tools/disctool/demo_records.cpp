/*
 * Shared helpers that turn a key, a record tree or a list of points into the command stream's
 * form, so that the demo's parts write them alike.
 */
#include "disctool/demo_records.h"

#include "rwwriter/object_writers.h"

#include <cstdint>
#include <utility>

namespace demorecords {

CmdGodId Id(const std::string& key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

// The tree is taken by value, so setting its kind leaves the caller's own copy alone. A record
// with an eight-byte body states 28 + 8 = 36, however much is nested in it.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    tree.kind = 8;
    GodBytes bytes;
    GodWriteRecord(tree, bytes);
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

// Loads the spline before creating the path that refers to it by `resource`. It preallocates no
// SplinePath itself.
void AddSplinePath(CommandStreamWriter& w, const CmdId16& resource, const std::string& splineName,
                   std::uint32_t instance, const std::string& key, std::vector<RwV3d> points, std::uint32_t endMode) {
    rwwriter::SplineDesc path;
    path.name = splineName;
    path.points = std::move(points);
    ResourceHeaderSpec header;
    header.name = path.name;
    header.id = resource;
    header.type = rwwriter::kSplineResourceTypeName;
    w.LoadResourceStreamed(header, rwwriter::SplineResourceBytes(path));
    w.CreateInstance(false, LevelObjectWriter("SplinePath", {instance, 0, 0, 1})
                                .OwnId(0, Id(key))
                                .OwnU32(1, endMode)
                                .SplineResource(resource)
                                .Bytes());
}

}  // namespace demorecords
