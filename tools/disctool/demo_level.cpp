#include "disctool/demo_level.h"
#include "disctool/demo_records.h"
#include "disctool/demo_menu_texts.h"
#include "disctool/demo_mission.h"
#include "disctool/demo_generator_walk.h"
#include "disctool/demo_generators.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_ai_walk.h"
#include "disctool/demo_animated.h"
#include "disctool/demo_card_files.h"
#include "disctool/demo_cover.h"
#include "disctool/demo_cover_fight.h"
#include "disctool/demo_vehicle_board.h"
#include "disctool/demo_vehicles.h"
#include "disctool/demo_flak.h"
#include "disctool/demo_hud_files.h"
#include "disctool/demo_ui_files.h"
#include "disctool/demo_ingame_choice_pages.h"
#include "disctool/demo_layout_page.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_match.h"
#include "disctool/demo_pickups.h"
#include "disctool/demo_net_avatars.h"
#include "disctool/match_spawn_points.h"
#include "disctool/demo_player.h"
#include "disctool/demo_gimp.h"
#include "disctool/demo_gimp_vehicle.h"
#include "disctool/demo_gunner.h"
#include "disctool/demo_pulse_zones.h"
#include "disctool/demo_runner.h"
#include "disctool/demo_tank.h"
#include "disctool/demo_script.h"
#include "disctool/demo_weapons.h"

#include "animwriter/anim_bank_writer.h"
#include "animwriter/anim_map_writer.h"
#include "animwriter/anim_samples.h"
#include "animwriter/face_anims.h"
#include "disctool/demo_geometry.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_scenery.h"
#include "disctool/demo_sounds.h"
#include "disctool/demo_textures.h"
#include "disctool/demo_world_objects.h"
#include "bankwriter/bank_samples.h"
#include "cmdstream/command_stream_writer.h"
#include "core/name_hash.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/chunk_writer.h"
#include "rwwriter/clone_clump_writer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "rwwriter/visibility_writer.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "rwwriter/zone_writer.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using demorecords::DatabaseRecord;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kBankParamClass = "LevelClumpBankParamTrigger";
// Room for the demo clump bank's engine objects, in console kilobytes.
constexpr std::uint32_t kDemoClumpBankKilobytes = 64;
// Three weapon bank windows of 32 KB each.
constexpr std::uint32_t kDemoWeaponBankKilobytes = 96;

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

namespace tex = demotextures;
namespace geo = demogeometry;

// Materials of a section's opaque world, in order.
enum SectionMaterial : std::uint16_t { kOwnFloor, kLevelFloor, kBrick, kPlanks, kStone, kSectionMaterials };

rwwriter::MaterialDesc Textured(const std::string& name, std::uint32_t filter) {
    rwwriter::MaterialDesc m;
    m.texture = name;
    m.filterAddressing = filter;
    return m;
}

// A section's opaque world: its floor in tiles alternating between its own
// texture and the level's, a brick wall along the far edge with a stone
// pillar at each end, a plank crate, a stone step and a plank ramp where
// the collision world has them. Pre-lit, and when `lit` also lit by the
// level's lights, which add to its (then darker) baked colours.
rwwriter::WorldDesc SectionOpaqueWorld(float x0, float width, int tiles, const std::string& own,
                                       const std::string& floor, bool lit) {
    rwwriter::WorldDesc w;
    w.materials.resize(kSectionMaterials);
    w.materials[kOwnFloor] = Textured(own, tex::kMipLinearWrap);
    w.materials[kLevelFloor] = Textured(floor, tex::kMipLinearWrap);
    w.materials[kBrick] = Textured("brick", tex::kNearestWrap);
    w.materials[kPlanks] = Textured("planks", tex::kMipLinearWrap);
    w.materials[kStone] = Textured("stone", tex::kMipLinearWrap);
    geo::Shading shade;
    if (lit) {
        w.flags = 0x20;
        shade.ambient = 0.3f;
    }
    const float u = width / 400.0f;
    const float step = width / static_cast<float>(tiles);
    geo::AddTiledFloor(w, x0, 0, x0 + width, width, 0, tiles, kOwnFloor, kLevelFloor, step, shade);
    geo::AddBox(w, {x0, 0, width - 10 * u}, {x0 + width, 200, width}, kBrick, 100 * u, shade);
    geo::AddBox(w, {x0 + 10 * u, 0, width - 60 * u}, {x0 + 50 * u, 160, width - 10 * u}, kStone, 40 * u, shade);
    geo::AddBox(w, {x0 + width - 50 * u, 0, width - 60 * u}, {x0 + width - 10 * u, 160, width - 10 * u}, kStone,
                40 * u, shade);
    geo::AddBox(w, {x0 + 100 * u, 0, 100 * u}, {x0 + 160 * u, 60, 160 * u}, kPlanks, 60 * u, shade);
    geo::AddBox(w, {x0 + 220 * u, 0, 60 * u}, {x0 + 340 * u, 15, 120 * u}, kStone, 60 * u, shade);
    geo::AddQuad(w, {x0 + 220 * u, 0, 200 * u}, {x0 + 220 * u, 0, 300 * u}, {x0 + 340 * u, 60, 300 * u},
                 {x0 + 340 * u, 60, 200 * u}, kPlanks, 50 * u, shade);
    w.maxTrianglesPerSector = 128;
    w.collision = false;
    // Raised above the floor to hold what stands on it.
    w.box = RwBBox{{x0 + width, 200.0f, width}, {x0, -10.0f, 0.0f}};
    return w;
}

// A section's alpha world: a framed pane of tinted glass standing across the
// middle, seen from both sides.
rwwriter::WorldDesc SectionAlphaWorld(float x0, float width) {
    rwwriter::WorldDesc w;
    w.materials = {Textured("glass", tex::kLinearWrap)};
    const float u = width / 400.0f;
    geo::Shading shade;
    const RwV3d a{x0 + 40 * u, 10, 250 * u}, b{x0 + 180 * u, 10, 250 * u};
    const RwV3d c{x0 + 180 * u, 110, 250 * u}, d{x0 + 40 * u, 110, 250 * u};
    const float repeat = 140 * u;
    geo::AddQuad(w, a, b, c, d, 0, repeat, shade);
    geo::AddQuad(w, b, a, d, c, 0, repeat, shade);
    w.collision = false;
    return w;
}

// The sky around the backdrop's origin, seen from inside: the gradient runs
// down its sides, the top at the zenith colour and the bottom at the haze.
rwwriter::WorldDesc SkyWorld(float half) {
    rwwriter::WorldDesc w;
    w.materials = {Textured("sky_gradient", tex::kLinearClampV)};
    geo::Shading bright;
    bright.ambient = 1.0f;
    bright.groundShade = 1.0f;
    const float h = half;
    const auto inward = [&](const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3, float vTop,
                            float vBottom) {
        // Mirrored where it would face away from the centre.
        const RwV3d e1{v1.x - v0.x, v1.y - v0.y, v1.z - v0.z}, e2{v2.x - v0.x, v2.y - v0.y, v2.z - v0.z};
        const RwV3d n0{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        if (n0.x * v0.x + n0.y * v0.y + n0.z * v0.z < 0)
            geo::AddQuad(w, v0, v1, v2, v3, 0, 2 * h, bright);
        else
            geo::AddQuad(w, v1, v0, v3, v2, 0, 2 * h, bright);
        const std::size_t n = w.uvs.size();
        w.uvs[n - 4].v = w.uvs[n - 3].v = vBottom;
        w.uvs[n - 2].v = w.uvs[n - 1].v = vTop;
    };
    // Sides, from the bottom edge up.
    inward({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, 0, 1);      // +z
    inward({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, 0, 1);  // -z
    inward({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, 0, 1);      // +x
    inward({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, 0, 1);  // -x
    inward({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, 0.01f, 0.01f);      // top
    inward({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, 0.99f, 0.99f);  // bottom
    w.collision = false;
    return w;
}

// A cloud layer above the backdrop's origin, facing down.
rwwriter::WorldDesc SkyAlphaWorld(float half, float height) {
    rwwriter::WorldDesc w;
    w.materials = {Textured("clouds", tex::kLinearWrap)};
    geo::Shading bright;
    bright.ambient = 1.0f;
    bright.groundShade = 1.0f;
    const float h = half;
    geo::AddQuad(w, {-h, height, -h}, {h, height, -h}, {h, height, h}, {-h, height, h}, 0, h / 2, bright);
    w.collision = false;
    return w;
}

// A section's collision world: its floor in tiles, a crate, a low step, a
// ramp and a wall along its far edge, every triangle facing out or up.
rwwriter::WorldDesc CollisionWorld(float x0, float width, int tiles, std::uint32_t surface) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({surface});
    rwwriter::AddFloor(w, x0, 0, x0 + width, width, 0, tiles);
    const float u = width / 400.0f;
    rwwriter::AddBox(w, {x0 + 100 * u, 0, 100 * u}, {x0 + 160 * u, 60, 160 * u});
    rwwriter::AddBox(w, {x0 + 220 * u, 0, 60 * u}, {x0 + 340 * u, 15, 120 * u});
    rwwriter::AddQuad(w, {x0 + 220 * u, 0, 200 * u}, {x0 + 220 * u, 0, 300 * u}, {x0 + 340 * u, 60, 300 * u},
                      {x0 + 340 * u, 60, 200 * u});
    rwwriter::AddBox(w, {x0, 0, width - 10 * u}, {x0 + width, 200, width});
    w.maxTrianglesPerSector = 32;
    w.box = RwBBox{{x0 + width, 400.0f, width}, {x0, -10.0f, 0.0f}};
    return w;
}

// A lighting zone over each section, and a darker one by the first
// section's crate.
Bytes Zones(const DemoLevelOptions& o) {
    std::vector<rwwriter::ZoneDesc> zones;
    for (int n = 1; n <= o.sections; ++n) {
        const float x0 = static_cast<float>(n - 1) * o.sectionWidth;
        rwwriter::ZoneDesc z = rwwriter::BoxZone({x0, -10, 0}, {x0 + o.sectionWidth, 400, o.sectionWidth});
        const float level = 0.4f + 0.1f * static_cast<float>(n);
        z.ambient = {level, level, level, 1};
        z.colour1 = {0.8f, 0.8f, 0.7f, 1};
        z.direction1 = {0.3f, -0.9f, 0.3f, 0};
        zones.push_back(z);
    }
    const float u = o.sectionWidth / 400.0f;
    rwwriter::ZoneDesc shade = rwwriter::BoxZone({60 * u, -10, 60 * u}, {200 * u, 120, 200 * u});
    shade.ambient = {0.2f, 0.2f, 0.25f, 1};
    zones.push_back(shade);
    return rwwriter::WriteZoneRecord(zones);
}

Bytes Dictionary(const std::vector<rwwriter::TextureDesc>& textures) {
    rwwriter::TexDictionaryDesc d;
    d.textures = textures;
    return rwwriter::WriteTexDictionary(d);
}

// The clone models: a plank crate (clone 1) and a stone block (clone 2, lit
// by the light its entries carry), each standing on its origin.
constexpr std::uint32_t kCrateClone = 1;
constexpr std::uint32_t kBlockClone = 2;

Bytes CloneClump() {
    rwwriter::CloneModelDesc crate;
    crate.cloneId = kCrateClone;
    crate.geometry = geo::TexturedBoxGeometry({-20, 0, -20}, {20, 40, 20}, "planks", 40);
    rwwriter::CloneModelDesc block;
    block.cloneId = kBlockClone;
    block.geometry = geo::TexturedBoxGeometry({-12, 0, -12}, {12, 50, 12}, "stone", 24, true);
    return rwwriter::WriteCloneClump({crate, block});
}

// The visibility table: list n for section n, list N (the last) for the
// whole level. Every section has crates stacked by its wall as a matrix
// batch, and lit stone blocks in two groups, each behind its sphere (the
// long form's items) or as inline matrices (the short form).
Bytes VisibilityTable(const DemoLevelOptions& o) {
    rwwriter::VisibilityTableDesc table;
    table.version = o.visibilityVersion;
    const bool longForm = o.visibilityVersion != 0;
    const float u = o.sectionWidth / 400.0f;
    for (int n = 1; n <= o.sections; ++n) {
        const float x0 = static_cast<float>(n - 1) * o.sectionWidth;
        std::vector<rwwriter::VisibilityEntryDesc> list;
        rwwriter::VisibilityEntryDesc crates;
        crates.cloneId = kCrateClone;
        crates.mode = 0;
        for (int i = 0; i < 3; ++i)
            crates.matrices.push_back(rwwriter::InstanceMatrix({x0 + (250 + 42 * static_cast<float>(i)) * u, 0, 360 * u}));
        crates.matrices.push_back(rwwriter::InstanceMatrix({x0 + 271 * u, 40, 360 * u}));
        list.push_back(crates);
        rwwriter::VisibilityEntryDesc blocks;
        blocks.cloneId = kBlockClone;
        blocks.mode = 1;
        const float level = 0.35f + 0.05f * static_cast<float>(n);
        for (int k = 0; k < 3; ++k) blocks.ambient[k] = level;
        blocks.lightColour[0] = 0.9f;
        blocks.lightColour[1] = 0.85f;
        blocks.lightColour[2] = 0.7f;
        blocks.lightDirection[0] = 0.35f;
        blocks.lightDirection[1] = -0.85f;
        blocks.lightDirection[2] = 0.4f;
        for (int group = 0; group < 2; ++group) {
            rwwriter::VisibilityItemDesc item;
            const float gz = (200 + 70 * static_cast<float>(group)) * u;
            for (int i = 0; i < 3; ++i)
                item.instances.push_back(rwwriter::InstanceMatrix({x0 + (40 + 30 * static_cast<float>(i)) * u, 0, gz}));
            item.sphere = RwSphere{{x0 + 70 * u, 25, gz}, 60 * u};
            if (longForm)
                blocks.items.push_back(item);
            else
                blocks.matrices.insert(blocks.matrices.end(), item.instances.begin(), item.instances.end());
        }
        list.push_back(blocks);
        table.lists.push_back(list);
    }
    // The level's own list: a crate at the start of each section's floor.
    std::vector<rwwriter::VisibilityEntryDesc> level;
    rwwriter::VisibilityEntryDesc crates;
    crates.cloneId = kCrateClone;
    for (int n = 1; n <= o.sections; ++n)
        crates.matrices.push_back(
            rwwriter::InstanceMatrix({static_cast<float>(n - 1) * o.sectionWidth + 20 * u, 0, 20 * u}));
    level.push_back(crates);
    table.lists.push_back(level);
    return rwwriter::WriteVisibilityTable(table);
}

// A mip-linear texture with the driver's mip-map K it is drawn with at a
// 70-degree view (the renderer scales it with the field of view).
rwwriter::TextureDesc WithMipK(rwwriter::TextureDesc t, float k) {
    t.mipmapK = k;
    return t;
}

Bytes LevelRws(const DemoLevelOptions& o) {
    Bytes out;
    AppendLevelRecord(out, 6,
                      Dictionary({WithMipK(tex::Stone("ground", 64, {120, 130, 100}), 1.0f),
                                  rwwriter::SolidTexture("water", 8, 8, 40, 80, 200), tex::Brick("brick", 64),
                                  WithMipK(tex::Planks("planks", 64), 1.5f), WithMipK(tex::Stone("stone", 64), 2.0f),
                                  tex::Glass("glass", 32, {150, 200, 210}, 110)}));
    AppendLevelRecord(out, 16, Zones(o));
    AppendLevelRecord(out, 15, CloneClump());
    AppendLevelRecord(out, 7, VisibilityTable(o));
    AppendLevelRecord(out, 10,
                      Dictionary({tex::SkyGradient("sky_gradient", 64, {40, 80, 170}, {190, 215, 240}, {150, 160, 150}),
                                  tex::Clouds("clouds", 64)}));
    AppendLevelRecord(out, 8, rwwriter::WriteWorld(SkyWorld(1000)));
    AppendLevelRecord(out, 9, rwwriter::WriteWorld(SkyAlphaWorld(1000, 400)));
    AppendLevelRecord(out, 13, {});
    AppendLevelRecord(out, 17,
                      Dictionary({rwwriter::SolidTexture("water_a", 8, 8, 40, 80, 200),
                                  rwwriter::SolidTexture("water_b", 8, 8, 60, 120, 230)}));
    Bytes defs;
    Put32(defs, 0);
    Put32(defs, 1);
    const std::string name = "water";
    defs.push_back(static_cast<std::uint8_t>(name.size()));
    defs.insert(defs.end(), name.begin(), name.end());
    Put32(defs, 4);  // four steps a second
    Put32(defs, 2);
    Put32(defs, 0);
    Put32(defs, 1);
    Put32(defs, 2);
    for (const std::string t : {"water_a", "water_b"}) {
        defs.push_back(static_cast<std::uint8_t>(t.size()));
        defs.insert(defs.end(), t.begin(), t.end());
    }
    AppendLevelRecord(out, 18, defs);
    AppendLevelRecord(out, 12, Bytes(20, 0));  // a type without a reader: skipped whole
    Put32(out, 11);
    return out;
}

Bytes SectionRws(const DemoLevelOptions& o, int n) {
    Bytes out;
    const std::string own = "section_" + std::to_string(n);
    const auto shade = static_cast<std::uint8_t>(60 + 40 * n);
    AppendLevelRecord(out, 4, Dictionary({WithMipK(tex::Stone(own, 32, {shade, shade, 90}), 1.0f)}));
    const float x0 = static_cast<float>(n - 1) * o.sectionWidth;
    const std::string floor = n == 2 ? "water" : "ground";
    // Section 2 is also lit by the level's lights as it is drawn; the others
    // carry all their light in their vertex colours.
    AppendLevelRecord(out, 0,
                      rwwriter::WriteWorld(SectionOpaqueWorld(x0, o.sectionWidth, o.tilesPerSide, own, floor, n == 2)));
    AppendLevelRecord(out, 1, rwwriter::WriteWorld(SectionAlphaWorld(x0, o.sectionWidth)));
    AppendLevelRecord(out, 2, rwwriter::WriteWorld(CollisionWorld(x0, o.sectionWidth, o.collisionTilesPerSide, n == 2 ? 1 : 0)));
    Put32(out, 11);
    return out;
}

// The level's script: its image, one data file whose first state counts
// down on entry and answers Ping, and the class of the level's test
// trigger, which runs the data file as a thread: the trigger posts Ping at
// the start, the class answers it (1), changes state (2), and the thread
// answers too (3), each through PrintInt. The level opens through a
// quarter of a second of motion blur (SetMotionBlur), the last half of it
// fading: its first frames are laid over what the screen showed before.
// The data file also plays a bullet impact on the middle wall every half
// second and a tank shell's, with its blast, two seconds in: out past the
// level's far end, since its blast reaches 1000 units and the level is
// smaller than that.
const char* const kDemoScriptImage = R"(image
native Modulo index=0
native TimeToTicks index=1
native PrintInt index=2
native CreateThread index=3
native PrimeAudioStream index=4
native StartPrimedAudioStream index=5
native LoadSoundBank index=6
native SetMotionBlur index=7
message Tick index=0
message LevelStarted index=1
message Ping index=2
message Initialize index=3
message PerformanceFinished index=4
message PlayAction index=5
message StreamPrimedAndReady index=6
)";

// The image with the soldiers', the pickups' and the particles' natives and
// messages after its own.
std::string DemoScriptImage(const DemoLevelOptions& options) {
    std::string image = std::string(kDemoScriptImage) + DemoSoldierImageLines() + DemoPickupImageLines() +
                        DemoCombatImageLines() + DemoParticleImageLines() + DemoCoverFightImageLines();
    // The quit's native and message are declared either way (the later
    // modules' follow them, and the image numbers them without gaps); only
    // the quitting level's script calls and handles them.
    image += "native QuitLevel index=" + std::to_string(kDemoQuitLevelNative) +
             "\nmessage QuitDue index=" + std::to_string(kDemoQuitDueMessage) + "\n";
    // The mounted gun's lines declare CreateMyChild, which the truck's
    // trigger calls too.
    return image + DemoMissionImageLines() + DemoMountedImageLines() + DemoAnimatedImageLines() +
           DemoGeneratorImageLines() + DemoFlakImageLines() + DemoSceneryImageLines() + DemoVehicleBoardImageLines() +
           DemoWorldObjectImageLines() + DemoPulseZoneImageLines() + DemoTankImageLines() + DemoGimpImageLines() +
           DemoGimpVehicleImageLines() + DemoGunnerImageLines() + DemoGeneratorWalkImageLines() + DemoRunnerImageLines() + DemoMatchImageLines(options.netAvatars) +
           options.imageLines;
}

const char* const kDemoScriptDataFile = R"(blob datafile id=0x4D505F31 locals=1 name=MP_1
state 0
  entry start
  handler 0 none
  handler 2 ping
  handler 6 primed
  handler 23 wallhit
  handler 24 shellhit
start:
  push 1.5
  call 1
  push 7
  call 0
  storeframe 1 0
  push 0x53545231 1
  call 4
  push 0xB0 1
  push 1
  push 0
  call 6
  push 160
  push 0.25
  push 0.125
  call 7
  push 0.5
  push 23
  push 0
  call 11
  pop
  push 2.0
  push 24
  push 0
  call 11
  pop
  stop
wallhit:
  push 0
  push 650.0
  push 110.0
  push 386.0
  call 26
  push 0.5
  push 23
  push 0
  call 11
  pop
  stop
shellhit:
  push 1
  push 2200.0
  push 0.0
  push 390.0
  call 26
  stop
ping:
  push 3
  call 2
  stop
primed:
  push 0
  call 5
  stop
)";

// The data file, with a timer that quits the level when asked for.
std::string DemoScriptDataFile(const DemoLevelOptions& o) {
    std::string file = kDemoScriptDataFile;
    if (o.quitLevelFrames <= 0) return file;
    const std::string due = std::to_string(kDemoQuitDueMessage);
    auto insertAfter = [&file](const std::string& at, const std::string& text) {
        const std::size_t n = file.find(at);
        if (n != std::string::npos) file.insert(n + at.size(), text);
    };
    insertAfter("  handler 24 shellhit\n", "  handler " + due + " quitdue\n");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", static_cast<double>(o.quitLevelFrames) / 60.0);
    insertAfter("  push 24\n  push 0\n  call 11\n  pop\n",
                std::string("  push ") + seconds + "\n  push " + due + "\n  push 0\n  call 11\n  pop\n");
    file += "quitdue:\n  call " + std::to_string(kDemoQuitLevelNative) + "\n  stop\n";
    return file;
}

// The performer: an animated crate whose class starts performance 1 as it
// initialises and tells when its performance has finished (4) and when it
// is asked to act (5). Performance 1 asks for performance 2; the level's
// transition map plays the bow between them, and performance 2 finishes.
std::string DemoPerformerClass() {
    return R"(blob class id=0x4D505F33 name=MP_1_Performer
state 0
  handler 3 init
  handler 4 finished
  handler 5 action
init:
  push 1
  call )" + std::to_string(kDemoSetPerformanceIdNative) + R"(
  stop
finished:
  push 4
  call 2
  stop
action:
  push 5
  call 2
  stop
)";
}
const char* const kDemoStartPerformance = "blob performance id=1\n  play 2\n";
const char* const kDemoBowPerformance = "blob performance id=2\n  endperf finish\n";
constexpr const char* kDemoPerformerClassKey = "Scripts+ClassList+DemoPerformer+Filename";
constexpr const char* kDemoStartPerformanceKey = "Scripts+Performances+DemoStart+Filename";
constexpr const char* kDemoBowPerformanceKey = "Scripts+Performances+DemoBow+Filename";
// The performer's animation pack, a bank file in ANIMGRPS\MP_1B.
constexpr const char* kDemoPerformerPack = "MP_1B_BOW";
constexpr const char* kDemoPerformerPackKey = "Demo+AnimPacks+Bow";
constexpr std::int16_t kDemoStartPerformanceId = 1;
constexpr std::int16_t kDemoBowPerformanceId = 2;
// Each animation bank slot holds the demo's one small bank.
constexpr std::uint32_t kDemoAnimSlotBytes = 16384;

// The key the game finds a clip by: its name up to the first '.', in
// capitals, hashed.
std::uint32_t ClipKey(const std::string& name) {
    std::string cut;
    for (char c : name) {
        if (c == '.') break;
        cut.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return Fnv1Hash32(cut.c_str());
}

// The performer's bank: half a second of bowing that makes its sound a
// quarter of a second in (event 1100) and reports its end (event 1).
animwriter::Bank PerformerBank() {
    animwriter::Bank bank;
    animwriter::Clip bow = animwriter::TurningClip(kDemoBowClip, 0.5f);
    animwriter::Event sound;
    sound.id = 1100;
    sound.tick = 30;
    const GodID alias = GodKey(kDemoBowSoundKey);
    sound.data[0] = alias.first;
    sound.data[1] = alias.second;
    bow.events.push_back(sound);
    animwriter::Event done;
    done.id = 1;
    done.tick = 58;
    bow.events.push_back(done);
    bank.entries.push_back(animwriter::Entry{bow, 0});
    AddDemoPlayerRifleClips(bank);
    AddDemoGrenadeClips(bank);
    // The characters' faces, which their heads look up in every slot.
    animwriter::AddFaceClips(bank);
    AddDemoTwinGunClips(bank);
    AddDemoRunnerClips(bank);
    return bank;
}

// List A: from the start performance to the bow performance, the bow.
Bytes TransitionMap() {
    animwriter::TransitionSubDesc sub{kDemoBowPerformanceId, -1, -1, {{100, {ClipKey(kDemoBowClip)}}}};
    return animwriter::WriteTransitionMap({{static_cast<std::uint32_t>(kDemoStartPerformanceId), {sub}}}, {}, {});
}

Bytes Script(const char* source);

Bytes GodDataDff(const DemoLevelOptions& options) {
    CommandStreamWriter w;
    // The assets every level asks for before its objects start.
    DatabaseRecord(w, GodRecordTree(GodKey("Scripts+TaskList+ScriptedSequence+Filename"), {}));
    AddDemoPlayerRecords(w);
    DatabaseRecord(w, GodRecordTree(GodKey("ZEB_EnemyWeaponProjectiles+PanzerFaustBullet"), {}));
    // The player's class: its part of boarding the truck.
    AddDemoVehicleBoardRecords(w, options.netAvatars);
    // The level script trigger's and the end-of-level trigger's classes,
    // and the mission's texts.
    AddDemoMissionRecords(w, DemoScriptImage(DemoLevelOptions{}));
    AddDemoAnimatedRecords(w, DemoScriptImage(DemoLevelOptions{}));
    DatabaseRecord(w, GodRecordTree(GodKey("ZEB_MapData+PerfData+Filename"), {}));
    DatabaseRecord(w, GodRecordTree(GodKey("ZEB_MapData+TransData+Filename"), TransitionMap()));
    // The performer's class (its performances come in the level's
    // performance record set, below).
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoPerformerClassKey), Script(DemoPerformerClass().c_str())));
    DatabaseRecord(w, GodRecords::SurfaceList("Surfaces+Surface_IDs", {0, 1}));
    // Asked for by the surface list once its numbers are in.
    AddDemoSurfaceMaterials(w);
    // Asked for by the map name.
    DatabaseRecord(w, GodRecordTree(GodKey("ZEB_MapData+HitDeathData+Filename"), {}));
    DatabaseRecord(w, GodRecordTree(GodKey("ZEB_MapData+SceneData+Filename"), options.sceneMap));
    // The name of the performer's animation pack.
    DatabaseRecord(w, GodRecords::String(GodKey(kDemoPerformerPackKey), kDemoPerformerPack));
    AddDemoWeaponRecords(w);
    AddDemoParticleRecords(w);
    AddDemoSoldierRecords(w);
    AddDemoPickupRecords(w, options.netAvatars);
    AddDemoMatchRecords(w);
    AddDemoCombatRecords(w);
    AddDemoAIWalkRecords(w);
    AddDemoCoverRecords(w);
    AddDemoCoverFightRecords(w);
    AddDemoMountedRecords(w);
    AddDemoGeneratorRecords(w);
    AddDemoVehicleRecords(w);
    AddDemoFlakRecords(w);
    AddDemoWorldObjectRecords(w);
    AddDemoPulseZoneRecords(w);
    AddDemoTankRecords(w);
    AddDemoGimpVehicleRecords(w);
    AddDemoGunnerRecords(w);
    AddDemoGeneratorWalkRecords(w);
    AddDemoRunnerRecords(w, DemoScriptImage(DemoLevelOptions{}));
    AddDemoMenuTextRecords(w);
    AddDemoSceneryRecords(w, DemoScriptImage(DemoLevelOptions{}));
    AddDemoGimpRecords(w, DemoScriptImage(DemoLevelOptions{}));
    // The six record sets: the performer's and the runner's two
    // performances each, nothing of kinds 21 to 24, and the stream alias.
    std::vector<GodRecordTree> performed{GodRecordTree(GodKey(kDemoStartPerformanceKey), Script(kDemoStartPerformance)),
                                         GodRecordTree(GodKey(kDemoBowPerformanceKey), Script(kDemoBowPerformance))};
    for (GodRecordTree& runner : DemoRunnerPerformances()) performed.push_back(std::move(runner));
    Bytes performances;
    Put32(performances, static_cast<std::uint32_t>(performed.size()));
    const Bytes records = GodWriteRecords(performed);
    performances.insert(performances.end(), records.begin(), records.end());
    w.GameData(GameDataRecord(20, 0, performances));
    for (std::uint32_t kind = 21; kind <= 24; ++kind) {
        Bytes count;
        Put32(count, 0);
        w.GameData(GameDataRecord(kind, 0, count));
    }
    w.GameData(GameDataRecord(25, 0, DemoStreamAliasSet()));
    if (options.records) options.records(w);
    return w.Bytes();
}

Bytes Script(const char* source) { return AssembleDemoScript(source); }

ResourceHeaderSpec ScriptResource(std::uint32_t n, const char* name, const char* type) {
    ResourceHeaderSpec h;
    h.name = name;
    h.id = {0x5C, 0, 0, n};
    h.type = type;
    return h;
}

Bytes GlobalDff(const DemoLevelOptions& options) {
    CommandStreamWriter w;
    Bytes dropped(12, 0xAB);
    Bytes rec = GameDataRecord(10, 0, dropped);
    w.GameData(rec);
    AddDemoParticleData(w);
    w.LoadResourceStreamed(ScriptResource(1, "MP_1 script image", "drID_TaviDataFile"), Script(DemoScriptImage(options).c_str()));
    w.LoadResourceStreamed(ScriptResource(2, "MP_1 script", "drID_TaviScriptFile"),
                           Script(DemoScriptDataFile(options).c_str()));
    return w.Bytes();
}

// The demo's own objects in LEVEL.DFF.
void AddDemoObjects(CommandStreamWriter& w, const DemoLevelOptions& options) {
    // The level's script host, and the mission's end-of-level trigger.
    AddDemoMissionObjects(w);
    // The performer's animated trigger, and the level's other animation
    // objects.
    AddDemoAnimatedObjects(w, kDemoPerformerClassKey);
    AddDemoWeaponObjects(w);
    AddDemoGrenadeObject(w);
    if (options.netAvatars) {
        AddDemoNetAvatarObjects(w, options.netPointsShiftZ);
        if (options.matchPoints) AddMatchSpawnPoints(w);
    }
    else if (options.player)
        AddDemoPlayerObjects(w);
    AddDemoSoldierObjects(w);
    AddDemoPickupObjects(w, options.netAvatars);
    AddDemoCombatObjects(w);
    AddDemoAIWalkObjects(w);
    AddDemoParticleObjects(w);
    AddDemoCoverFightObjects(w);
    // Before the mounted gun's selector: a selector clears what the earlier
    // ones loaded.
    AddDemoGeneratorObjects(w);
    AddDemoMountedObjects(w);
    AddDemoVehicleObjects(w);
    AddDemoFlakObjects(w);
    AddDemoSceneryObjects(w);
    AddDemoVehicleBoardObjects(w);
    AddDemoWorldObjects(w);
    AddDemoPulseZoneObjects(w);
    AddDemoTankObjects(w);
    AddDemoGimpObjects(w);
    AddDemoGimpVehicleObjects(w);
    AddDemoGunnerObjects(w);
    AddDemoGeneratorWalkObjects(w);
    AddDemoRunnerObjects(w);
    AddDemoMatchObjects(w, !options.netAvatars, options.netPointsShiftZ);
}

Bytes LevelDff(const DemoLevelOptions& options) {
    CommandStreamWriter w;
    auto idBytes = [](const char* key) {
        const GodID id = GodKey(key);
        Bytes b;
        Put32(b, id.first);
        Put32(b, id.second);
        return b;
    };
    if (options.objects)
        options.objects(w);
    else
        AddDemoObjects(w, options);
    // The level's animation bank slots, small enough for the demo's bank.
    w.Preallocate({{"CAnimBankInfo", 1}});
    AttributePacketWriter slots;
    slots.Section("CAnimBankInfo").InstanceId({0x5E, 0, 0, 1});
    for (std::uint32_t i = 0; i < 6; ++i) slots.U32(i, kDemoAnimSlotBytes);
    w.CreateInstance(false, slots.Bytes());
    // The pack slot 0 loads: the performer's bow.
    w.Preallocate({{"CAnimPackSelector", 1}});
    Bytes packs = idBytes(kDemoPerformerPackKey);
    packs.resize(48, 0);
    w.CreateInstance(false,
                     AttributePacketWriter().Section("CAnimPackSelector").InstanceId({0x5F, 0, 0, 1}).Attribute(0, packs).Bytes());
    // Embedded level records: one the reader passes over.
    Bytes records;
    AppendLevelRecord(records, 12, Bytes(8, 0));
    Put32(records, 11);
    Bytes rec = GameDataRecord(19, 0, records);
    w.GameData(rec);
    // The map name: a level loads its clump banks only when it has one.
    Bytes name{'M', 'P', '_', '1', 0, 0, 0, 0};
    w.GameData(GameDataRecord(27, 0, name));
    // The banks: clump bank memory for the demo bank, which the level starts
    // with, and weapon bank memory for the player's view weapons.
    w.Preallocate({{kBankParamClass, 1}});
    AttributePacketWriter banks;
    banks.Section(kBankParamClass)
        .InstanceId({0x42, 0x414E4B, 0, 1})
        .U32(1, kDemoClumpBankKilobytes)
        .U32(2, kDemoWeaponBankKilobytes)
        .U32(0, 0);
    w.CreateInstance(false, banks.Bytes());
    AddDemoSoundObjects(w);
    AddDemoHudObjects(w);
    return w.Bytes();
}

// A match's votes choose among the maps on the disc: the second is the
// first's level again in its own folder, its points moved, with a load
// screen of its own.
void AddDemoSecondMatchMap(std::vector<DemoLevelFile>& files, const std::string& dir, const Bytes& levelDff) {
    const std::string second = std::string("LEVELS/") + kDemoSecondMatchMap + "/";
    const std::size_t count = files.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (files[i].path.rfind(dir, 0) != 0) continue;
        const std::string name = files[i].path.substr(dir.size());
        files.push_back({second + name, name == "LEVEL.DFF" ? levelDff : files[i].bytes});
    }
    rwwriter::TexDictionaryDesc load;
    load.textures.push_back(rwwriter::SolidTexture("mp_2_dm", 16, 16, 30, 70, 50));
    files.push_back({std::string("SHELL/LOAD/") + kDemoSecondMatchMap + "_DM.txd", rwwriter::WriteTexDictionary(load)});
}

}  // namespace

std::string DemoLevelImageLines() { return DemoScriptImage(DemoLevelOptions{}); }

std::vector<Bytes> LevelRecordPayloads(const Bytes& stream, std::uint32_t type) {
    std::vector<Bytes> out;
    auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(stream[at]) | static_cast<std::uint32_t>(stream[at + 1]) << 8 |
               static_cast<std::uint32_t>(stream[at + 2]) << 16 | static_cast<std::uint32_t>(stream[at + 3]) << 24;
    };
    std::size_t at = 0;
    while (at + 8 <= stream.size() && word(at) != 11) {
        const std::uint32_t t = word(at);
        const std::size_t size = word(at + 4);
        if (size > stream.size() - at - 8) break;
        if (t == type) out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                        stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        at += 8 + size;
    }
    return out;
}

void AppendLevelRecord(Bytes& out, std::uint32_t type, const Bytes& payload) {
    Put32(out, type);
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

Bytes GameDataRecord(std::uint32_t kind, std::uint32_t word1, const Bytes& body, std::uint32_t word6) {
    Bytes out;
    const auto length = static_cast<std::uint32_t>(28 + body.size());
    for (std::uint32_t v : {kind, word1, length, 0u, 0u, 0u, word6}) Put32(out, v);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<DemoLevelFile> BuildDemoLevel(const DemoLevelOptions& options) {
    DemoLevelOptions o = options;
    if (o.sections < 1) o.sections = 1;
    if (o.sections > 4) o.sections = 4;
    const std::string dir = "LEVELS/MP_1/";
    std::vector<DemoLevelFile> files{
        {dir + "GLOBAL.DFF", GlobalDff(o)},
        {dir + "LEVEL.DFF", LevelDff(options)},
        {dir + "LEVEL.RWS", LevelRws(o)},
        {dir + "GODDATA.DFF", GodDataDff(options)},
    };
    for (int n = 1; n <= o.sections; ++n)
        files.push_back({dir + "SECTIONS/S_" + std::to_string(n) + ".RWS", SectionRws(o, n)});
    // The disc's animation bank, which a level's bank slots can load, and
    // the performer's, which the level loads.
    for (const animwriter::SampleFile& f : animwriter::DemoFiles()) files.push_back({f.path, f.bytes});
    files.push_back({std::string("ANIMGRPS/MP_1B/") + kDemoPerformerPack, animwriter::WriteBank(PerformerBank())});
    // The pack the pack trigger swaps in.
    files.push_back({std::string("ANIMGRPS/MP_1B/") + kDemoSwapPack, animwriter::WriteBank(DemoSwapBank())});
    // Its clump bank 0, which the level loads when it starts.
    for (const bankwriter::SampleFile& f : bankwriter::DemoFiles()) files.push_back({f.path, f.bytes});
    AddDemoSoundFiles(files);
    AddDemoHudFiles(files);
    AddDemoUiFiles(files);
    AddDemoLayoutPage(files);
    if (options.netAvatars) {
        DemoLevelOptions second = options;
        second.netPointsShiftZ += kDemoSecondMatchMapShiftZ;
        AddDemoSecondMatchMap(files, dir, LevelDff(second));
    }
    return files;
}

bool WriteDemoLevel(const std::string& root, std::string& error, const DemoLevelOptions& options) {
    return WriteDemoFiles(root, error, [&options] {
        // The memory-card files lie beside the level's on the disc.
        std::vector<DemoLevelFile> files = BuildDemoLevel(options);
        AddDemoCardFiles(files);
        AddFrontEndPages(files);
        AddIngameChoicePages(files);
        AddFrontEndSoundFiles(files);
        return files;
    });
}

bool WriteDemoFiles(const std::string& root, std::string& error,
                    const std::function<std::vector<DemoLevelFile>()>& build) {
    std::vector<DemoLevelFile> files;
    try {
        files = build();
    } catch (const DemoScriptError& e) {
        error = e.what();
        return false;
    }
    for (const DemoLevelFile& f : files) {
        const std::filesystem::path p = std::filesystem::path(root) / f.path;
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        const auto size = static_cast<std::streamsize>(f.bytes.size());
        if (!out || !out.write(reinterpret_cast<const char*>(f.bytes.data()), size)) {
            error = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}
