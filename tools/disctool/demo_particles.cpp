/*
 * Builds the demo's particle effects and the database records and level objects that use them, all
 * written to the caller's command stream. Definitions come from two places, the text block and the
 * ones made in code from Burst, and AddDemoParticleData packs both into one block. The rest refers
 * to an effect by its number (the impact tables), by its name (the fire) or by the key of a record
 * holding its number (the trigger's slots), while the editor object carries its own values. The
 * ids in the text must therefore stay equal to the header's constants, and a key must be the same
 * where its record is written and where it is used.
 */
#include "disctool/demo_particles.h"
#include "disctool/demo_records.h"

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "cmdstream/particle_object_writer.h"
#include "disctool/demo_level.h"
#include "disctool/demo_world_objects.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "godwriter/surface_material_records.h"
#include "particlewriter/particle_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using demorecords::Id;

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

# A fire that burns for ever: orange flames added to what lies behind.
definition fire 0x00420004
  version 6
  rate 1
  duration 0
  lifetime 1.2
  speed 6
  extent 16 2 16
  acceleration 0 0.4 0
  velocity 0 1 0
  range 0.3 0.2 0.3
  start_colour 0xFFFFC040
  middle_colour 0xC0FF6010
  end_colour 0x00400000
  start_size 14 14
  end_size 4 4
  additive 1
  texture spark.tga
  rotation 3

# A rifle's muzzle flash: a few bright sparks along the shot, gone at once.
definition muzzle_flash 0x00420006
  version 6
  rate 4
  duration 0.05
  lifetime 0.12
  speed 2
  extent 2 2 2
  acceleration 0 0 0
  velocity 0 0 1
  range 0.4 0.4 0.4
  start_colour 0xFFFFF0A0
  middle_colour 0xFFFFC040
  end_colour 0x00FF8000
  start_size 14 14
  end_size 6 6
  additive 1
  texture spark.tga
  rotation 3

# The puff of grey smoke a shot leaves at the muzzle.
definition muzzle_smoke 0x00420007
  version 6
  rate 1
  duration 0.15
  lifetime 1.2
  speed 2
  extent 2 2 2
  acceleration 0 0.1 0
  velocity 0 0.3 1
  range 0.4 0.4 0.4
  start_colour 0x90B0B0B0
  middle_colour 0x60A0A0A0
  end_colour 0x00909090
  start_size 3 3
  end_size 14 14
  texture smoke.tga
  rotation 1

# Chunks of stone thrown up and falling back, spinning: a mesh system.
definition debris 0x00420005
  version 6
  mesh 1
  mesh_model debris
  mesh_scale 3
  mesh_count 8
  rate 0.5
  duration 0.2
  lifetime 1.5
  speed 25
  extent 10 4 10
  acceleration 0 -20 0
  velocity 0 1 0
  range 1 0.4 1
  rotation 2
)";

using particlewriter::DefinitionDesc;

// A short burst that spreads from its point, sinks a little and fades from
// its start colour to nothing.
DefinitionDesc Burst(const std::string& name, std::uint32_t id, float rate, float duration, float lifetime,
                     float speed, float size, float endSize, std::uint32_t colour, const char* texture) {
    // The flesh and explosion builders start from these values and override single fields, so a
    // change to a default here reaches each effect that does not set that field itself.
    DefinitionDesc d;
    d.name = name;
    d.id = id;
    d.rate = rate;
    d.duration = duration;
    d.lifetime = lifetime;
    d.speedScale = speed;
    // The spawn extent follows the start size at half its value: a size of 18 gives an extent of 9
    // on each axis.
    for (float& e : d.spawnExtent) e = size * 0.5f;
    d.acceleration[1] = -4.0f;
    d.baseVelocity[1] = 0.4f;
    d.velocityRange[0] = d.velocityRange[1] = d.velocityRange[2] = 1.0f;
    d.startColour = colour;
    // Keeps the colour and halves its alpha, the top byte: 0xD0801818 becomes 0x68801818. The mask
    // drops the red bit that the shift moves out of its byte.
    d.middleColour = (colour & 0x00FFFFFFu) | ((colour >> 1) & 0x7F000000u);
    // The same colour at alpha zero, so a burst fades out without changing hue.
    d.endColour = colour & 0x00FFFFFFu;
    d.startHalfSize[0] = d.startHalfSize[1] = size;
    d.endHalfSize[0] = d.endHalfSize[1] = endSize;
    d.texture = texture;
    d.rotation = 2;
    return d;
}

// A bullet in flesh: dark red puffs, one of them a streak along the shot.
void AddFleshEffects(std::vector<DefinitionDesc>& out) {
    out.push_back(Burst("flesh_burst", 0x8b4cf8c0, 2.0f, 0.1f, 0.5f, 5.0f, 4.0f, 10.0f, 0xD0801818, "dust"));
    out.push_back(Burst("flesh_spray_a", 0x4b041cbe, 3.0f, 0.1f, 0.4f, 8.0f, 2.0f, 4.0f, 0xE0701010, "dust"));
    out.push_back(Burst("flesh_spray_b", 0x65e78fd8, 3.0f, 0.1f, 0.4f, 6.0f, 3.0f, 5.0f, 0xE0601010, "dust"));
    DefinitionDesc streak = Burst("flesh_streak", 0x98e3b465, 4.0f, 0.05f, 0.3f, 10.0f, 2.0f, 3.0f, 0xE0701414, "dust");
    // Turns the burst's upward drift into motion along z. The spread is narrowed on x and y only;
    // z keeps Burst's range of 1, which is what draws the puff out into a streak.
    streak.baseVelocity[1] = 0.0f;
    streak.baseVelocity[2] = 1.0f;  // along the shot
    streak.velocityRange[0] = streak.velocityRange[1] = 0.2f;
    out.push_back(streak);
    out.push_back(Burst("flesh_puff", 0x267f639a, 1.0f, 0.1f, 0.4f, 3.0f, 3.0f, 8.0f, 0xC0802020, "dust"));
    out.push_back(Burst("hit", 0x68c3708f, 1.0f, 0.1f, 0.4f, 3.0f, 3.0f, 8.0f, 0xC0A09070, "dust"));
}

// An explosion of the scale: a flash added to what lies behind, smoke that
// rises, sparks thrown out and dust; `ids` name them in the effect's order
// (flash, smoke, sparks, then dust, fire and debris for the heavier kinds).
void AddBlast(std::vector<DefinitionDesc>& out, const char* prefix, const std::vector<std::uint32_t>& ids,
              float scale) {
    // All six parts are built with id 0 on every call, and the loop at the end gives out the real
    // ids by position. The order of the push_back calls is therefore the order the id lists rely
    // on: a part inserted in the middle would shift every id after it to the wrong effect.
    const std::string p = prefix;
    std::vector<DefinitionDesc> parts;
    // Speed and both sizes grow with the scale while the times stay fixed: at scale 2 the flash
    // goes from size 36 to 80 at speed 24, still within 0.45.
    DefinitionDesc flash = Burst(p + "_flash", 0, 6.0f, 0.15f, 0.45f, 12.0f * scale, 18.0f * scale, 40.0f * scale,
                                 0xFFFFE080, "spark.tga");
    flash.additive = 1;
    flash.acceleration[1] = 0.0f;
    // Set by hand because Burst would give the start colour at alpha 0x7F; this turns the flash
    // orange and keeps it denser halfway through its life.
    flash.middleColour = 0xC0FF9020;
    parts.push_back(flash);
    DefinitionDesc smoke = Burst(p + "_smoke", 0, 1.0f, 0.3f, 3.0f, 4.0f * scale, 20.0f * scale, 60.0f * scale,
                                 0xC0505050, "smoke.tga");
    // A positive value replaces Burst's -4, which would pull the smoke down.
    smoke.acceleration[1] = 0.15f;
    smoke.baseVelocity[1] = 1.0f;
    smoke.velocityRange[1] = 0.3f;
    parts.push_back(smoke);
    // Only the speed is scaled here, so a bigger explosion throws its sparks further out without
    // making them larger. The debris below follows the same rule.
    DefinitionDesc sparks = Burst(p + "_sparks", 0, 4.0f, 0.1f, 1.0f, 30.0f * scale, 3.0f, 1.0f, 0xFFFFD060,
                                  "spark.tga");
    sparks.additive = 1;
    sparks.acceleration[1] = -20.0f;
    parts.push_back(sparks);
    parts.push_back(Burst(p + "_dust", 0, 2.0f, 0.3f, 1.8f, 10.0f * scale, 14.0f * scale, 40.0f * scale, 0xB08C6E46,
                          "dust"));
    // Unlike the smoke and dust, the flames shrink, from 16 to 8 times the scale.
    DefinitionDesc fire = Burst(p + "_fire", 0, 3.0f, 0.4f, 0.8f, 6.0f * scale, 16.0f * scale, 8.0f * scale,
                                0xFFFFA030, "spark.tga");
    fire.additive = 1;
    fire.acceleration[1] = 0.4f;
    parts.push_back(fire);
    parts.push_back(Burst(p + "_debris", 0, 3.0f, 0.1f, 1.5f, 25.0f * scale, 4.0f, 3.0f, 0xFF605040, "dust"));
    // Stops at the shorter of the two lists, so the number of ids picks the parts: three give
    // flash, smoke and sparks, four add dust, six give them all. Parts without an id are dropped,
    // and ids past the sixth are ignored.
    for (std::size_t i = 0; i < ids.size() && i < parts.size(); ++i) {
        parts[i].id = ids[i];
        out.push_back(parts[i]);
    }
}

// The effects the weapons and projectiles name by their own ids.
void AddWeaponEffects(std::vector<DefinitionDesc>& out) {
    AddFleshEffects(out);
    AddBlast(out, "blast", {0x3c524c89, 0x440b8018, 0x7f56ab78, 0x87acf10d}, 1.0f);
    AddBlast(out, "grenade", {0x7f1ebd6d, 0x53bad95a, 0xf9933423}, 1.0f);
    AddBlast(out, "shell", {0xfc34701d, 0x6d27082e, 0x3010f21d, 0xe46d3977, 0xf8e85410, 0x7a855e3f}, 2.0f);
}

// The number records that name the particle trigger's definitions.
constexpr const char* kSparkNumberKey = "Demo+Particles+Spark+Number";
constexpr const char* kDebrisNumberKey = "Demo+Particles+Debris+Number";

// A database record group as a kind 8 command record.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    // The tree is taken by value, so setting the kind leaves the caller's copy alone.
    tree.kind = 8;
    GodBytes bytes;
    GodWriteRecord(tree, bytes);
    // The size handed over is 28 plus the root record's own body, worked out apart from the length
    // of the written bytes: a body of 100 bytes gives 128.
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

}  // namespace

void AddDemoParticleData(CommandStreamWriter& w) {
    std::vector<particlewriter::DefinitionDesc> definitions;
    std::string error;
    // The text is built into the tool, so a parse error means the block above was edited wrongly.
    // Stopping here avoids writing a level whose objects name effects that are not there.
    if (!particlewriter::ParseDefinitions(kDemoDefinitions, definitions, error)) {
        std::fprintf(stderr, "demo particles: %s\n", error.c_str());
        std::abort();
    }
    // Must come before WriteBlock, so that the weapon effects land in the same kind 11 record as
    // the parsed ones.
    AddWeaponEffects(definitions);
    w.GameData(GameDataRecord(11, 0, particlewriter::WriteBlock(definitions)));
    w.GameData(GameDataRecord(12, 0, particlewriter::WriteTexDictionary()));
    w.GameData(GameDataRecord(26, 0, particlewriter::WriteMeshBlock()));
}

void AddDemoParticleRecords(CommandStreamWriter& w) {
    // The impact tables every level asks for: bullets raise dust (sparks
    // too off surface 1), shells both.
    using Row = GodRecords::ParticleEventRowDesc;
    // A row's first number is the impact key that AddDemoSurfaceMaterials gives a surface, and the
    // list after it holds the effects raised together. Only the bullet table has a row for key 1.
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
    // These records turn a key into a definition number; the trigger's slots in
    // AddDemoParticleObjects look up the first two by the same keys.
    DatabaseRecord(w, GodRecords::Value(GodKey(kSparkNumberKey), kDemoSparkParticle));
    DatabaseRecord(w, GodRecords::Value(GodKey(kDebrisNumberKey), kDemoDebrisParticle));
    DatabaseRecord(w, GodRecords::Value(GodKey(kDemoMuzzleFlashNumberKey), kDemoMuzzleFlashParticle));
}

void AddDemoSurfaceMaterials(CommandStreamWriter& w) {
    // The sound index is left out: hits sound as they did before.
    std::vector<GodRecords::SurfaceMaterialDesc> materials;
    // The bound matches the two entries of kDemoDecalCells; a third surface needs a cell there
    // first.
    for (int surface = 0; surface < 2; ++surface) {
        GodRecords::SurfaceMaterialDesc m;
        m.surface = surface;
        // Surface and impact key are the same number, which ties surface 1 to the bullet table's
        // row with sparks and dust.
        m.impactKey = surface;
        m.decalCell = static_cast<float>(kDemoDecalCells[surface]);
        materials.push_back(m);
    }
    DatabaseRecord(w, GodRecords::SurfaceMaterials("Surfaces+Materials", materials));
}

// Returns a string literal, so the pointer stays valid and the caller frees nothing. Each line
// ends in a newline, so more image lines can be appended directly.
const char* DemoParticleImageLines() {
    return R"(native PlayParticleSystemAtXYZ index=26
native SpawnParticleSpawner index=27
message WallHit index=23
message ShellHit index=24
)";
}

// The Preallocate counts match the CreateInstance calls below, one for each class, with instance
// ids 0x64 to 0x66. Another object needs its count raised and an id of its own.
void AddDemoParticleObjects(CommandStreamWriter& w) {
    // Grey smoke rising from the top of the middle section's wall, from the
    // editor's own definition: the attributes a level author tunes.
    w.Preallocate({{"ParticleEditor", 1}, {"ParticleTrigger", 1}, {"DravoParticle", 1}});
    // The slot kEditorAccelerationX + 1 is the y axis, so the smoke is drawn upward. The duration
    // of 0 is the one the endless smoke and fire definitions use too.
    LevelObjectWriter editor("ParticleEditor", {0x64, 0, 0, 1});
    editor.At(610.0f, 200.0f, 395.0f)
        .OwnString(kEditorStartEvent, "iMsgDravoStartGame")
        .OwnFloat(kEditorRate, 0.25f)
        .OwnFloat(kEditorDuration, 0.0f)
        .OwnFloat(kEditorLifetime, 4.0f)
        .OwnFloat(kEditorSpeed, 3.0f)
        .OwnFloat(kEditorAccelerationX + 1, 0.2f)
        .OwnU32(kEditorStartColour, 0xD0B0B0B0u)
        .OwnU32(kEditorMiddleColour, 0x90A0A0A0u)
        .OwnU32(kEditorEndColour, 0x00909090u)
        .OwnFloat(kEditorStartWidth, 8.0f)
        .OwnFloat(kEditorStartHeight, 8.0f)
        .OwnFloat(kEditorEndWidth, 30.0f)
        .OwnFloat(kEditorEndHeight, 30.0f)
        .OwnString(kEditorTexture, "smoke.tga");
    w.CreateInstance(false, editor.Bytes());
    // A fire on the near pillar at the wall's right end, started by name.
    w.CreateInstance(false, DravoParticleObject({0x65, 0, 0, 1}, 430.0f, 160.0f, 365.0f, {"fire"}).Bytes());
    // Sparks at random points of a sphere before the wall, one or two at a
    // time every second or so, from when the trigger's script asks for its
    // effects as the level starts; stone debris rides along with each firing.
    CmdParticleSlot sparks;
    // The slot takes the id of the number record, not the particle number itself, so it depends on
    // AddDemoParticleRecords writing a record under this key.
    sparks.definition = Id(kSparkNumberKey);
    CmdParticleSchedule schedule;
    schedule.repeat = 1.0f;
    schedule.repeatCount = -1;
    // The interval, burst and delay arrays hold a lowest and a highest value in that order; a
    // burst of 1 to 2 is the "one or two at a time" above.
    schedule.interval[0] = 45.0f;
    schedule.interval[1] = 75.0f;
    schedule.burst[0] = 1;
    schedule.burst[1] = 2;
    schedule.spawnDelay[0] = 0.0f;
    schedule.spawnDelay[1] = 20.0f;
    CmdParticleSlot debris;
    debris.definition = Id(kDebrisNumberKey);
    LevelObjectWriter trigger("ParticleTrigger", {0x66, 0, 0, 1});
    trigger.At(530.0f, 120.0f, 300.0f).Volume(0, 30.0f, 30.0f, 30.0f).TriggerId(13, Id(kDemoWorldObjectClassKey));
    ParticleTriggerSlot(trigger, 0, sparks);
    ParticleTriggerSlot(trigger, 1, debris);
    // One schedule serves the whole trigger, which is why the debris in slot 1 fires with the
    // sparks and sets nothing but its definition.
    ParticleTriggerSchedule(trigger, schedule);
    w.CreateInstance(false, trigger.Bytes());
}
