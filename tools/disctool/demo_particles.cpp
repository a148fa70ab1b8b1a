#include "disctool/demo_particles.h"

#include "cmdstream/command_stream_writer.h"
#include "disctool/demo_level.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "particlewriter/particle_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// In the text form of tools/particlewriter; the ids are the constants above.
constexpr const char* kDemoDefinitions = R"(# Grey smoke rising from the ground for ever.
definition smoke 0x00420001
  version 6
  rate 0.5
  duration 0
  lifetime 4
  speed 4
  extent 20 2 20
  acceleration 0 0.15 0
  velocity 0 1 0
  range 0.4 0.3 0.4
  start_colour 0xC0A0A0A0
  middle_colour 0x80909090
  end_colour 0x00808080
  start_size 12 12
  end_size 40 40
  texture smoke.tga
  rotation 1

# A short burst of yellow sparks that fall back, added to what lies behind.
definition spark 0x00420002
  version 6
  rate 4
  duration 0.25
  lifetime 0.8
  speed 30
  extent 2 2 2
  velocity 0 1 0
  range 1 0.5 1
  start_colour 0xFFFFE060
  middle_colour 0xFFFFA030
  end_colour 0x00FF6000
  start_size 3 3
  end_size 1 1
  additive 1
  texture spark.tga
  rotation 0

# Brown dust kicked up by a hit: an older record, its middle colour the average.
definition dust 0x00420003
  version 4
  rate 2
  duration 0.5
  lifetime 1.5
  speed 8
  velocity 0 0.5 0
  range 0.6 0.2 0.6
  start_colour 0xC08C6E46
  end_colour 0x00A08060
  start_size 6 6
  end_size 24 24
  texture dust
  rotation 2
)";

// A database record group as a kind 8 command record.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    tree.kind = 8;
    GodBytes bytes;
    GodWriteRecord(tree, bytes);
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

}  // namespace

void AddDemoParticleRecords(CommandStreamWriter& w) {
    std::vector<particlewriter::DefinitionDesc> definitions;
    std::string error;
    if (!particlewriter::ParseDefinitions(kDemoDefinitions, definitions, error)) {
        std::fprintf(stderr, "demo particles: %s\n", error.c_str());
        std::abort();
    }
    w.GameData(GameDataRecord(11, 0, particlewriter::WriteBlock(definitions)));
    w.GameData(GameDataRecord(12, 0, particlewriter::WriteTexDictionary()));
    // The impact tables every level asks for: bullets raise dust (sparks
    // too off surface 1), shells both.
    using Row = GodRecords::ParticleEventRowDesc;
    const struct {
        const char* key;
        std::vector<Row> rows;
    } tables[] = {
        {"Surfaces+Particles+ParticleEvents+BulletImpact",
         {{0, {kDemoDustParticle}}, {1, {kDemoSparkParticle, kDemoDustParticle}}}},
        {"Surfaces+Particles+ParticleEvents+TankShellImpact", {{0, {kDemoSparkParticle, kDemoDustParticle}}}},
        {"Surfaces+Particles+ParticleEvents+ArtilleryShellImpact", {{0, {kDemoDustParticle}}}},
        {"Surfaces+Particles+ParticleEvents+AntiTankImpact", {{0, {kDemoSparkParticle}}}},
    };
    for (const auto& t : tables) DatabaseRecord(w, GodRecords::ParticleEventTable(t.key, t.rows));
}
