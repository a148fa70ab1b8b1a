/*
 * Writes the officer's spline in two parts that share one key: a database record referring to the
 * name's "+Path" key, and a level object that carries the name and points at the streamed
 * resource.
 */
#include "disctool/demo_ai_walk.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/object_writers.h"

#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;

using Bytes = std::vector<std::uint8_t>;

}  // namespace

void AddDemoAIWalkRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, GodRecords::Ref(GodKey(kDemoWalkSplineName), GodKey(std::string(kDemoWalkSplineName) + "+Path")));
}

void AddDemoAIWalkObjects(CommandStreamWriter& w) {
    // From the officer's place by the far wall towards the middle crate
    // (x 500 to 560, z 100 to 160), along its far side to its near corner.
    constexpr CmdId16 kResource{0xC0, 0, 0, 1};
    rwwriter::SplineDesc path;
    path.name = "officer walk";
    // Points run in walking order; the first equals kOfficerAt in demo_animated.cpp, so moving him
    // means changing both.
    path.points = {{580.0f, 0.0f, 340.0f},
                   {600.0f, 0.0f, 270.0f},
                   {590.0f, 0.0f, 215.0f},
                   {500.0f, 0.0f, 205.0f},
                   {450.0f, 0.0f, 150.0f},
                   {440.0f, 0.0f, 70.0f}};
    ResourceHeaderSpec header;
    header.name = path.name;
    header.id = kResource;
    header.type = rwwriter::kSplineResourceTypeName;
    w.LoadResourceStreamed(header, rwwriter::SplineResourceBytes(path));
    // The same key as the record's in AddDemoAIWalkRecords; the two must change together.
    const GodID name = GodKey(kDemoWalkSplineName);
    // The count matches the one SplinePath created below.
    w.Preallocate({{"SplinePath", 1}});
    w.CreateInstance(false, LevelObjectWriter("SplinePath", {0xC1, 0, 0, 1})
                                .OwnId(0, {name.first, name.second})
                                .SplineResource(kResource)
                                .Bytes());
}
