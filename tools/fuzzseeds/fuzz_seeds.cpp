/*
 * Builds small named inputs for a set of fuzz harnesses and writes them into one folder per
 * harness. Harnesses() ties each harness name to a function that makes its seeds in memory, mostly
 * with the toolkit's own file writers. FuzzSeedsOf looks a name up and runs that function;
 * WriteFuzzSeeds does so for the names given and saves the results. The seeds mix complete inputs
 * with cut, empty or out-of-range ones. Where a harness chooses its path by a leading byte, the
 * seed carries that byte first, so those values must stay in step with the harness.
 */
#include "fuzzseeds/fuzz_seeds.h"

#include "cardtool/mc_csv_file.h"
#include "cardtool/slot_file.h"

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "core/bit_stream.h"
#include "tnet/net_game_records.h"
#include "disctool/demo_level.h"
#include "fonttool/font_writer.h"
#include "fuzzseeds/layout_seed_schema.h"
#include "movietool/movie_writer.h"
#include "platform/headset/headset_wav.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "fuzzseeds/parsed_seed_schema.h"
#include "god/god_named_point.h"
#include "god/god_ref.h"
#include "god/god_set.h"
#include "god/god_string.h"
#include "god/god_surface_list.h"
#include "god/god_text.h"
#include "god/god_value.h"
#include "godwriter/god_records.h"
#include "locwriter/loc_writer.h"
#include "packtool/pack_tool.h"
#include "pad_script/pad_script_writer.h"
#include "disctool/demo_net_avatars.h"
#include "parsedwriter/parsed_writer.h"
#include "rwwriter/chunk_writer.h"
#include "rwwriter/clone_clump_writer.h"
#include "rwwriter/particle_mesh_writer.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/dma_chain_writer.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/skeleton_writer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "rwwriter/visibility_writer.h"
#include "rwwriter/world_writer.h"
#include "rwwriter/zone_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using Seeds = std::vector<FuzzSeed>;

// Copies the characters as they are, with no terminating zero added.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The bit stream harness reads in the order its first byte chooses.
Seeds BitStreamSeeds() {
    Seeds seeds;
    // The same calls fill the message each time; only the leading byte differs, so one set of bits
    // is read back in three orders. The seeds are named message-0, message-3 and message-5.
    for (std::uint8_t plan : {0, 3, 5}) {
        // The stream writes into this fixed buffer. The part the writes do not reach stays zero
        // and is kept, so each seed is 49 bytes: the plan and 48 of message.
        std::vector<std::uint8_t> message(48, 0);
        cBitStream out(message.data(), static_cast<std::uint32_t>(message.size()));
        out.WriteRanged(7, 3, 9);
        out.WriteVarUInt(255);
        out.WriteVarInt(-1);
        out.WriteQuantised(12, 0.5f, -100.0f, 100.0f);
        out.WriteBool(true);
        out.WriteFloat(3.25f);
        std::vector<std::uint8_t> bytes(1 + message.size());
        bytes[0] = plan;
        std::copy(message.begin(), message.end(), bytes.begin() + 1);
        seeds.push_back({"message-" + std::to_string(plan), bytes});
    }
    return seeds;
}

// Three scripts: plain states with and without stick values, an unplugging between two states, and
// answers to texts. In the last, the numbers given to Later start again after each After (10, 13,
// then 0), while those given to State rise through the whole script.
Seeds PadScriptSeeds() {
    PadScriptWriter walk;
    walk.Comment("walk forward and fire")
        .State(0, 0, "-")
        .State(120, 0, "-", 128, 0, 128, 128)
        .State(180, 0, "r1", 128, 0, 128, 128)
        .State(200, 0, "cross+r2:77");
    PadScriptWriter unplug;
    unplug.State(8, 1, "start").Unplug(300, 1).State(360, 1, "select+l3");
    PadScriptWriter answers;
    answers.After("memory card: page 11 $MCConfirmSave").Later(10, 0, "down").Later(13, 0, "-");
    answers.State(400, 1, "start").After("page 15").Later(0, 0, "cross");
    return {{"walk.pad", Bytes(walk.Text())},
            {"unplug.pad", Bytes(unplug.Text())},
            {"answers.pad", Bytes(answers.Text())}};
}

// The calls cover no argument, one and two. The vote script puts two calls at the same number, 0,
// so their order in the text is what tells them apart.
Seeds MenuScriptSeeds() {
    MenuScriptWriter spawn;
    spawn.Comment("the spawn choice, a respawn in the other team, a kill").Call(30, "ConfirmSpawnChoice");
    spawn.Call(40, "SetRespawnTeam", 4).Call(41, "SetRespawnWeapon", 1).Call(600, "KillLocalPlayer");
    MenuScriptWriter vote;
    vote.Call(0, "CastVote", 1).Call(0, "CastVote", 0).Call(1, "CallVote", 2, 1);
    return {{"spawn.menu", Bytes(spawn.Text())}, {"vote.menu", Bytes(vote.Text())}};
}

// A selector byte before the bytes, as the harnesses that choose by their
// first byte read them.
std::vector<std::uint8_t> Prefixed(std::uint8_t first, const std::vector<std::uint8_t>& rest) {
    // The bytes move up by one: 2 before {9, 8} gives {2, 9, 8}. An empty rest leaves the selector
    // alone as a one-byte seed.
    std::vector<std::uint8_t> bytes(rest.size() + 1);
    bytes[0] = first;
    std::copy(rest.begin(), rest.end(), bytes.begin() + 1);
    return bytes;
}

// Low byte first, independent of the host: 11 becomes 0B 00 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The pack harness reads these names from the pack.
Seeds PackFileSeeds() {
    // Two chunks, one with a 32-bit value and one without content, open the third file of the
    // pack, so that entry holds chunk data as well as filler.
    rwwriter::ChunkWriter chunks;
    chunks.Begin(0x16);
    chunks.U32(7);
    chunks.End();
    chunks.Begin(0x10);
    chunks.End();
    std::vector<std::uint8_t> sixty = chunks.Take();
    // Brings the file to exactly 60 bytes, the room after the chunks filled with 'x'. The length
    // follows from this call, not from what the chunk writer produced.
    sixty.resize(60, 'x');
    const std::vector<PackToolFile> files = {{"A.TXT", Bytes("first file")},
                                             {"LINES.TXT", Bytes("one\ntwo\nthree")},
                                             {"DATA\\SIXTY.BIN", sixty}};
    Seeds seeds;
    std::vector<std::uint8_t> pack;
    std::string error;
    // pack is reused for all three builds, which works because push_back copies it. A build that
    // fails drops its own seed and the next one still runs.
    if (PackToolBuild(files, pack, error)) seeds.push_back({"three.pak", pack});
    if (PackToolBuild({files[0]}, pack, error)) seeds.push_back({"one.pak", pack});
    if (PackToolBuild({}, pack, error)) seeds.push_back({"empty.pak", pack});
    return seeds;
}

Seeds ParsedFileSeeds() {
    using C = ParsedWriterComponent;
    // The schema supplies the root hash and the value keys, so the page is written with the same
    // definitions the values are looked up by. Between them the nodes cover a value with no
    // components, one mixing a string with four floats, identifier strings, and children with and
    // without a name.
    const ParsedSeedSchema schema;
    ParsedWriter page(schema.root.GetHash());
    ParsedWriterNode& main = page.Root().AddChild("page", "main");
    main.AddValue(schema.title, {C::String("Hello"), C::String("World")});
    main.AddValue(schema.flag);
    ParsedWriterNode& widget = main.AddChild("widget", "w1");
    widget.AddValue(schema.lineHeight, {C::Int(-12)});
    widget.AddValue(schema.image, {C::String("pic"), C::Float(1.5f), C::Float(2), C::Float(3), C::Float(4)});
    widget.AddChild("item").AddValue(schema.name, {C::String("first", eParsedKindIdentifier)});
    main.AddChild("widget");
    page.Root().AddValue(schema.name, {C::String("root", eParsedKindIdentifier)});

    ParsedWriter deep(schema.root.GetHash());
    // n steps into the child it has just added, so the loop makes a chain of twelve nodes below
    // the root, not twelve siblings.
    ParsedWriterNode* n = &deep.Root();
    for (int i = 0; i < 12; ++i) n = &n->AddChild("n");
    return {{"page.bin", page.Build()}, {"deep.bin", deep.Build()}};
}

Seeds LocTableSeeds() {
    // The texts cover arguments out of order (%2 before %1) and characters outside ASCII, given as
    // UTF-16 units. The other two tables hold eight plain entries, K0 to K7, and none at all.
    LocWriter texts;
    texts.Add("HELLO", "Hello");
    texts.Add("KILL", "%2 killed by %1");
    texts.AddUnits("WIDE", u"A\u00e9\u3042Z");
    texts.Add("ODD", "x");
    LocWriter many;
    for (int i = 0; i < 8; ++i) many.Add("K" + std::to_string(i), "text " + std::to_string(i));
    return {{"texts.loc", texts.Build()}, {"eight.loc", many.Build()}, {"none.loc", LocWriter().Build()}};
}

// The attribute packet harness's own class reads its section and the
// placement matrix section.
Seeds AttributePacketSeeds() {
    // Three rows of an identity rotation followed by the position 10, 20, 30.
    const std::array<float, 12> placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
    // The FuzzObject section comes twice, with two other classes between, so a reader has to pick
    // its own class up again after passing foreign ones. An attribute of the Skipped kind sits
    // inside the first section.
    AttributePacketWriter full;
    full.Section("FuzzObject")
        .InstanceId({0, 0, 0, 1})
        .U32(1, 7)
        .Float(2, 2.5f)
        .String(3, "name")
        .Skipped({1, 2, 3, 4})
        .Section("CSystemCommands")
        .Matrix(1, placement, 3)
        .Section("Other")
        .U32(9, 9)
        .Section("FuzzObject")
        .U32(4, 40);
    // A section header with no attributes and no instance id after it.
    AttributePacketWriter bare;
    bare.Section("FuzzObject");
    AttributePacketWriter unknown;
    unknown.Section("NoSuchClass").InstanceId({0, 0, 0, 2}).U32(1, 1);
    return {{"full.pak", full.Bytes()}, {"bare.pak", bare.Bytes()}, {"unknown.pak", unknown.Bytes()}};
}

// Level objects of the catalogue, each as level data gives it.
Seeds LevelObjectSeeds() {
    // This object mixes its own place and volume with message lists and an id filter. In this
    // function the first argument of Volume goes with the sizes used: 0 has one that is not zero,
    // 1 has two and 2 has three. Some instance ids recur further down, {0, 0, 3, 12} for one, but
    // each object is a seed of its own, so they do not meet.
    LevelObjectWriter trigger("Trigger", {0, 0, 3, 1});
    trigger.At(10, 20, 30)
        .Volume(2, 1, 2, 3)
        .TriggerU32(9, 3)
        .TriggerU32(16, 1)
        .TriggerId(17, {5, 6})
        .MessageList(0, {{{1, 2}, 7}, {{1, 3}, 8}})
        .Trigger(20, MessageListPayload({{{1, 4}, 9}}, 1000))
        .FilterList({{{2, 1}, {2, 2}}})
        .TriggerU32(35, 1)
        .TriggerFloat(36, 40.0f);
    LevelObjectWriter sound("CSoundBankSelector", {0, 0, 3, 2});
    sound.Own(0, SoundBankListPayload({{{7, 1}, 0, 3}, {{7, 2}, 99, 4}}, {{8, 1}, {8, 2}, {8, 3}}));
    LevelObjectWriter shell("CShellBehaviorClass", {0, 0, 3, 3});
    shell.OwnString(0, "HudFont").OwnVec3(42, 0.5f, 0.5f, 0).OwnU32(176, 0xFF102030u).OwnFloat(58, 370.0f);
    LevelObjectWriter path("SplinePath", {0, 0, 3, 4});
    path.OwnId(0, {9, 9}).OwnU32(1, 2).SplineResource({1, 2, 3, 4});
    LevelObjectWriter pickup("PickupTrigger", {0, 0, 3, 5});
    pickup.At(1, 2, 3).Volume(0, 50, 0, 0).OwnU32(0, 88).OwnU32(1, 2).OwnU32(2, 0).OwnU32(3, 10).OwnU32(4, 2)
        .OwnU32(5, 1).OwnU32(6, 0);
    // The selector's payload: a count and that many ids.
    const CmdBytes ids = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    // The 20 bytes are the little-endian words 2, 1, 2, 3, 4: a count of two, then the ids {1, 2}
    // and {3, 4} at eight bytes each. Changing the number of ids means changing the first word
    // too.
    LevelObjectWriter selector("CPickupSelector", {0, 0, 3, 6});
    selector.Own(0, ids);
    LevelObjectWriter behaviour("CPickupBehavior", {0, 0, 3, 7});
    behaviour.OwnU32(0, 88).OwnFloat(1, 12.0f).OwnVec3(2, 0, 45, 0).OwnId(3, {5, 5});
    // The mission's triggers: a group hand-out with its message list, a
    // custom trigger's lists, models and scenes, the level's script host
    // and the end of the level.
    LevelObjectWriter task("AddTaskTrigger", {0, 0, 3, 8});
    task.At(0, 0, 0).Volume(0, 50, 0, 0).OwnU32(0, 2).OwnId(1, {12, 1}).OwnU32(2, 4)
        .Own(4, MessageListPayload({{{1, 2}, 0}}))
        .OwnU32(5, 1).OwnFloat(6, 0.5f).OwnFloat(7, 9.0f).OwnU32(8, 3).OwnU32(10, 0x3F).OwnId(11, {45, 1})
        .OwnId(12, {12, 2}).OwnU32(13, 1).OwnU32(18, 1);
    LevelObjectWriter custom("CustomTrigger", {0, 0, 3, 9});
    // Two message lists under different attributes: one entry in the first; three entries and a
    // trailing argument of 9 in the second.
    custom.At(0, 0, 0).Volume(0, 50, 0, 0).OwnId(0, {10, 1}).OwnId(1, {12, 3})
        .Own(2, MessageListPayload({{{1, 2}, 5}}))
        .Own(3, MessageListPayload({{{1, 2}, 1}, {{1, 3}, 2}, {{1, 4}, 3}}, 9))
        .OwnId(4, {3, 1}).OwnId(7, {3, 4}).OwnId(8, {1, 1}).OwnId(9, {1, 2});
    LevelObjectWriter script("LevelScriptTrigger", {0, 0, 3, 10});
    script.Own(0, MessageListPayload({{{1, 2}, 0}})).OwnId(1, {49, 1}).OwnId(2, {0, 1}).TriggerId(13, {10, 2});
    LevelObjectWriter end("EndLevelTrigger", {0, 0, 3, 11});
    end.At(0, 0, 0).Volume(2, 5, 5, 5).OwnU32(0, 1);
    // The animation objects: an animated trigger with every kind of its
    // attributes (the model type after the model, three action lists, two
    // collision lists, a mounted weapon), and a pack trigger.
    LevelObjectWriter animated("AnimatedBGTrigger", {0, 0, 3, 12});
    // Attributes are sent in the order of the calls, not by number: 3 and 4 follow model 0, and 1
    // follows model 2. Attribute 40 is sent twice with different lists, so a reader meets the
    // second one while it already has the first.
    animated.At(0, 0, 0).OwnId(0, {3, 7}).OwnU32(3, 1).OwnU32(4, 2).OwnId(2, {3, 8}).OwnU32(1, 1)
        .OwnId(5, {46, 1}).OwnId(7, {10, 3}).OwnId(8, {12, 4}).OwnFloat(10, 50.0f).OwnU32(11, 2)
        .OwnU32(12, 0).OwnId(16, {1, 3}).Own(17, MessageListPayload({{{1, 2}, 0}}))
        .Own(18, MessageListPayload({{{1, 3}, 0}}, 4)).OwnId(20, {46, 2}).OwnFloat(21, 40.0f).OwnU32(22, 1)
        .OwnFloat(23, 0.5f).OwnU32(25, 1).OwnU32(26, 1).OwnU32(28, 1).OwnU32(29, 30).OwnU32(30, 5)
        .OwnFloat(35, -1.0f).OwnFloat(36, 90.0f).Own(40, MessageListPayload({{{1, 2}, 1}}))
        .Own(40, MessageListPayload({{{1, 4}, 2}})).OwnU32(41, 1);
    LevelObjectWriter packs("AnimPackTrigger", {0, 0, 3, 13});
    packs.At(0, 0, 0).Volume(0, 20, 0, 0)
        .Own(0, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        .Own(1, {42, 0, 0, 0, 1, 0, 0, 0});
    // Moving scenery: a mechanism's model type after its model, its path,
    // speed and hurt switches; a flock's model, path, speed, count and chance.
    LevelObjectWriter mechanic("SimpleMechanicTrigger", {0, 0, 3, 12});
    // The model at 2 is followed at once by its type at 3, the pairing named above. Reordering
    // these calls would change what a reader knows when the type arrives.
    mechanic.At(0, 0, 0).Volume(0, 10, 0, 0).OwnId(0, {44, 1}).OwnId(2, {3, 5}).OwnU32(3, 1).OwnU32(4, 2)
        .OwnId(5, {10, 3}).OwnId(6, {12, 4}).OwnU32(7, 50).OwnId(8, {44, 2}).OwnFloat(9, 0.01f).OwnId(10, {1, 3})
        .OwnU32(11, 0).OwnU32(12, 1).OwnU32(13, 1).OwnU32(14, 0);
    LevelObjectWriter shrimps("ShrimpTrigger", {0, 0, 3, 13});
    // The five attributes follow the order just named, so the flock gets a negative speed and a
    // count with every bit set.
    shrimps.At(0, 0, 0).Volume(0, 10, 0, 0).OwnId(0, {3, 6}).OwnId(1, {44, 3}).OwnFloat(2, -0.5f)
        .OwnU32(3, 0xFFFFFFFFu).OwnFloat(4, 100.0f);
    // The world objects: render settings, a light, a fog trigger, a
    // particle trigger's slot and schedule, a mesh-swap object and a dog.
    LevelObjectWriter render("RenderTrigger", {0, 0, 3, 12});
    render.OwnU32(4, 7).OwnU32(5, 4).OwnU32(15, 9).OwnU32(19, 0x80112233u).OwnFloat(24, 5000.0f).OwnU32(26, 0xFF204080u);
    LevelObjectWriter light("WorldLight", {0, 0, 3, 13});
    light.At(1, 2, 3).OwnU32(0, 4).OwnFloat(1, 90.0f).OwnFloat(2, 50.0f).OwnU32(3, 7).OwnU32(4, 0xFF804020u);
    LevelObjectWriter fog("FogTrigger", {0, 0, 3, 14});
    fog.At(0, 0, 0).Volume(1, 50, 100, 0).OwnFloat(0, 900.0f).OwnFloat(1, 2.0f).OwnFloat(2, 4000.0f).OwnFloat(3, 0.0f);
    LevelObjectWriter particles("ParticleTrigger", {0, 0, 3, 15});
    // The numbers do not rise here: 36 comes before 5 to 8, and 123 ends the list. A reader cannot
    // count on sorted attributes.
    particles.At(0, 0, 0).Volume(0, 30, 0, 0).OwnU32(0, 1).OwnU32(1, 1).OwnId(14, {1, 5}).OwnFloat(15, 0.5f)
        .OwnVec3(16, 1, 2, 3).OwnId(17, {7, 8}).OwnFloat(22, 0.5f).OwnU32(29, 1).OwnId(36, {1, 6}).OwnFloat(5, 1.0f)
        .OwnFloat(6, 30.0f).OwnFloat(7, 90.0f).OwnU32(8, 0xFFFFFFFFu).OwnU32(10, 1).OwnU32(11, 3).OwnU32(123, 4);
    LevelObjectWriter crate("MeshSwapDestructableObjectTrigger", {0, 0, 3, 16});
    // InU32 and In name the class whose section takes the value. Attributes 3, 7 and 5 go to the
    // base class, while 2, 0 and 1 stay in the object's own section.
    crate.At(0, 0, 0).OwnU32(2, 1).OwnId(0, {3, 7}).OwnId(1, {3, 8})
        .InU32("DestructableObjectTrigger", 3, 30).InU32("DestructableObjectTrigger", 7, 0)
        .In("DestructableObjectTrigger", 5, MessageListPayload({{{1, 2}, 0}}));
    LevelObjectWriter dog("DogTrigger", {0, 0, 3, 17});
    dog.At(0, 0, 0).OwnId(1, {3, 9}).OwnU32(6, 0).OwnFloat(8, 90.0f).OwnU32(12, 0x3E800000u).OwnId(15, {1, 9})
        .Own(7, MessageListPayload({{{1, 2}, 1}, {{1, 3}, 2}}))
        .Own(17, MessageListPayload({{{1, 4}, 0}}, 3));
    // A barrage zone on players with its effect's value id.
    LevelObjectWriter zone("PulseZoneTrigger", {0, 0, 3, 12});
    zone.At(0, 0, 0).Volume(2, 300, 100, 300).OwnU32(0, 1).OwnU32(1, 3).OwnU32(2, 4).OwnFloat(3, 5.0f)
        .OwnU32(4, 2).OwnU32(5, 800).OwnU32(6, 1).OwnId(7, {0x42, 3});
    // An armed puppet vehicle with every setting.
    LevelObjectWriter puppet("GimpVehicleTrigger", {0, 0, 3, 18});
    puppet.At(0, 0, 0).Volume(0, 100, 0, 0).OwnId(0, {0x46, 1}).OwnId(2, {0x39, 2}).OwnU32(3, 1).OwnU32(4, 0)
        .OwnU32(5, 1).OwnFloat(6, 4.0f).OwnFloat(7, 2.0f).OwnId(8, {0x10, 3}).OwnId(9, {0x12, 4}).OwnU32(10, 300)
        .OwnU32(11, 200);
    // One seed per object, and this list is what makes them seeds: a writer added above has no
    // effect until it is named here. The order is free, but the names must differ, as they become
    // file names in one folder.
    return {{"render_trigger.pak", render.Bytes()}, {"world_light.pak", light.Bytes()}, {"fog_trigger.pak", fog.Bytes()},
            {"gimp_vehicle_trigger.pak", puppet.Bytes()},
            {"particle_trigger.pak", particles.Bytes()}, {"mesh_swap_destructable.pak", crate.Bytes()},
            {"dog_trigger.pak", dog.Bytes()},
            {"trigger.pak", trigger.Bytes()},     {"sound_banks.pak", sound.Bytes()}, {"shell.pak", shell.Bytes()},
            {"spline_path.pak", path.Bytes()},    {"pickup_trigger.pak", pickup.Bytes()},
            {"pickup_selector.pak", selector.Bytes()}, {"pickup_behavior.pak", behaviour.Bytes()},
            {"add_task_trigger.pak", task.Bytes()}, {"custom_trigger.pak", custom.Bytes()},
            {"level_script_trigger.pak", script.Bytes()}, {"end_level_trigger.pak", end.Bytes()},
            {"animated_bg_trigger.pak", animated.Bytes()}, {"anim_pack_trigger.pak", packs.Bytes()},
            {"simple_mechanic_trigger.pak", mechanic.Bytes()}, {"shrimp_trigger.pak", shrimps.Bytes()},
            {"pulse_zone_trigger.pak", zone.Bytes()}};
}

// The match's classes: level parameters with weapon ids, a team's spawn
// point, and a networked pickup behind its masks.
Seeds MatchLevelObjectSeeds() {
    // Attributes 2, 3, 6 and 16 carry ids, the first two attributes plain numbers, with gaps in
    // the numbering between them.
    LevelObjectWriter params("cNetLevelParams", {0, 0, 5, 1});
    params.OwnU32(0, 1).OwnU32(1, 0).OwnId(2, {1, 2}).OwnId(3, {3, 0}).OwnId(6, {4, 5}).OwnId(16, {6, 7});
    LevelObjectWriter point("cNetSpawnPoint", {0, 0, 5, 2});
    point.At(1, 2, 3).Volume(0, 20, 0, 0).OwnU32(0, 6).OwnU32(1, 7).OwnU32(2, 4).OwnU32(3, 0xFFFFFFFFu).OwnU32(4, 2)
        .OwnU32(5, 1);
    LevelObjectWriter pickup("cNetPickupTrigger", {0, 0, 5, 3});
    // Attribute 0 appears twice with different meanings: 8 in the object's own section and 75 in
    // PickupTrigger's. Numbers count within a class, so the class name is part of the key.
    pickup.At(4, 5, 6)
        .Volume(0, 10, 0, 0)
        .OwnU32(0, 8)
        .OwnU32(1, 6)
        .InU32("PickupTrigger", 0, 75)
        .InU32("PickupTrigger", 1, 50)
        .InU32("PickupTrigger", 3, 5);
    return {{"params.pak", params.Bytes()}, {"point.pak", point.Bytes()}, {"pickup.pak", pickup.Bytes()}};
}

Seeds MountedWeaponObjectSeeds() {
    // The attributes run from 1 to 41 with wide gaps and cover whole numbers, floats, a vector and
    // an id.
    LevelObjectWriter behaviour("CMountedWeaponBehavior", {0, 0, 4, 1});
    behaviour.OwnU32(0, 1)
        .OwnFloat(1, 60.0f)
        .OwnVec3(2, 0, 0, 62)
        .OwnFloat(4, 0.1f)
        .OwnU32(5, 25)
        .OwnId(13, {3, 4})
        .OwnFloat(26, 50.0f)
        .OwnFloat(27, 360.0f)
        .OwnU32(31, 0x80FFF0C8u)
        .OwnFloat(41, 60.0f);
    // The selector's payload: a count and that many kind asset ids.
    const CmdBytes ids = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    // The payload is built like the pickup selector's: the word 2, then the ids {1, 2} and {3, 4}.
    LevelObjectWriter selector("CMountedWeaponSelector", {0, 0, 4, 2});
    selector.Own(0, ids);
    LevelObjectWriter trigger("MountedWeaponTrigger", {0, 0, 4, 3});
    trigger.At(1, 2, 3)
        .Volume(0, 10, 0, 0)
        .OwnId(0, {6, 7})
        .OwnU32(1, 4)
        .OwnU32(3, 100)
        .OwnU32(4, 30)
        .OwnU32(5, 7)
        .OwnId(6, {8, 9})
        .OwnFloat(10, -1.0f)
        .OwnFloat(11, 360.0f)
        .OwnU32(13, 0xFFFFFFFFu);
    return {{"behaviour.pak", behaviour.Bytes()}, {"selector.pak", selector.Bytes()}, {"trigger.pak", trigger.Bytes()}};
}

Seeds ProjectileGeneratorTriggerSeeds() {
    // A sparse pick from a long attribute range, 0 to 97, with its ids at 4, 6, 28 and 36. It has
    // a volume; the second object has none.
    LevelObjectWriter gun("ProjectileGeneratorTrigger", {0, 0, 4, 1});
    gun.At(1, 2, 3)
        .Volume(0, 10, 0, 0)
        .OwnU32(0, 2)
        .OwnU32(1, 0)
        .OwnId(4, {6, 7})
        .OwnId(6, {8, 9})
        .OwnFloat(8, 0.5f)
        .OwnFloat(9, 2000.0f)
        .OwnU32(22, 1)
        .OwnId(28, {10, 11})
        .OwnId(36, {12, 13})
        .OwnFloat(56, 90.0f)
        .OwnFloat(63, 4.0f)
        .OwnFloat(72, 1.5f)
        .OwnU32(73, 2)
        .OwnU32(74, 4)
        .OwnU32(91, 0x80FFF0C8u)
        .OwnFloat(97, 3.5f);
    LevelObjectWriter mortar("ProjectileGeneratorTrigger", {0, 0, 4, 2});
    // Attribute 22 is given twice, first 3 and finally 4, so the later value arrives when the
    // earlier is already set. Attribute 85 also comes before 84.
    mortar.At(0, 0, 0)
        .OwnU32(1, 1)
        .OwnU32(22, 3)
        .OwnFloat(24, 20.0f)
        .OwnFloat(85, 9.8f)
        .OwnU32(84, 0)
        .OwnFloat(89, 10.0f)
        .OwnFloat(90, 5.0f)
        .OwnU32(22, 4);
    return {{"gun.pak", gun.Bytes()}, {"mortar.pak", mortar.Bytes()}};
}

// A puppet trigger with every kind of attribute: ids, counts, floats and
// the base flags; a second of the rejected values.
Seeds GimpTriggerSeeds() {
    LevelObjectWriter puppet("GimpTrigger", {0, 0, 4, 5});
    puppet.At(1, 2, 3)
        .Volume(0, 10, 0, 0)
        .OwnU32(3, 1)
        .OwnU32(4, 2)
        .OwnId(0, {6, 7})
        .OwnId(2, {8, 9})
        .OwnU32(5, 1)
        .OwnId(6, {10, 11})
        .OwnId(7, {12, 13})
        .OwnFloat(8, 150.0f)
        .OwnId(9, {14, 15})
        .OwnU32(11, 3)
        .OwnFloat(12, 2.5f)
        .OwnId(13, {16, 17})
        .OwnU32(14, 4)
        .OwnId(15, {18, 19})
        .OwnU32(16, 1)
        .OwnU32(17, 2)
        .OwnU32(18, 0)
        .OwnId(22, {20, 21})
        .OwnU32(23, 1)
        .OwnU32(24, 0)
        .OwnU32(25, 1)
        .OwnFloat(26, 5.0f)
        .OwnU32(27, 6);
    LevelObjectWriter odd("GimpTrigger", {0, 0, 4, 6});
    // 0xFFFFFFFD is -3 when read as signed. Attribute 24 gets 7 where the first puppet has 0, 99
    // lies beyond the numbers used there, and attribute 2, an id in the first puppet, is here just
    // two bytes long.
    odd.At(0, 0, 0).OwnU32(11, 0xFFFFFFFDu).OwnU32(24, 7).OwnU32(99, 1).Own(2, CmdBytes{1, 2});
    return {{"puppet.pak", puppet.Bytes()}, {"odd.pak", odd.Bytes()}};
}

// Record groups: the first header word names the type each is asked for
// (bit 8: a callback keeps it, bit 9: one declines it).
GodRecordTree Asked(GodRecordTree tree, std::uint32_t type, std::uint32_t callbacks = 0) {
    // Replaces whatever kind the tree had. The type has to stay below 256, since bits 8 and 9
    // carry the callbacks: 0x100 sets the first and 0x300 both. tree is a copy, so temporaries can
    // be passed straight in.
    tree.kind = type | callbacks;
    return tree;
}

Seeds GodRecordsSeeds() {
    // The seeds returned below come in two forms. An even first byte goes before the output of
    // GodWriteRecords and an odd one before that of GodWriteRecordSet. For the odd ones the rule
    // given at the end works out as 3 / 2 = 1 for type 30, 7 / 2 = 3 for type 27 and 11 / 2 = 5
    // for type 42.
    std::vector<GodRecordTree> plain;
    plain.push_back(Asked(GodRecords::Value(GodKey("Values+Speed"), 77), GodValue::kType));
    plain.push_back(Asked(GodRecords::FloatValue(GodKey("Values+Scale"), 1.5f), GodValue::kType, 0x100));
    plain.push_back(Asked(GodRecords::String(GodKey("Strings+Name"), "a name"), GodString::kType, 0x300));
    plain.push_back(Asked(GodRecords::Ref(GodKey("Refs+One"), GodKey("Values+Speed")), GodRef::kType));
    // The inner record is marked with its type too before it is nested, as it is asked for in its
    // own right.
    GodRecordTree nested = Asked(GodRecords::Value(GodKey("Outer"), 1), GodValue::kType);
    nested.Nest(Asked(GodRecords::Value(GodKey("Outer+Inner"), 2), GodValue::kType));
    plain.push_back(nested);

    std::vector<GodRecordTree> rich;
    rich.push_back(Asked(GodRecords::Text(GodKey("Texts+Wave"), {{11, "Wave # of 5"}, {2, "Golf # van 5{second}third"}}),
                         GodText::kType));
    rich.push_back(Asked(GodRecords::SurfaceList("Surfaces+Surface_IDs", {0, 1, 3}), GodSurfaceList::kType));
    // Three unit axes, then the point's position 5, 6, 7 as the last row.
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7}};
    rich.push_back(Asked(GodRecordTree(GodKey("Places+Spot"), GodBodies::NamedPoint(rows)), GodNamedPoint::kType));
    // The same container in both forms: with weights 1 and 9 as type 27, and uniform with zero
    // weights as type 30. The type passed to Asked must match the form chosen by the last argument
    // of AliasContainer.
    rich.push_back(Asked(GodRecords::AliasContainer("Level+Weighted", {{GodKey("X"), 1}, {GodKey("Y"), 9}}, false), 27));
    rich.push_back(Asked(GodRecords::AliasContainer("Level+Uniform", {{GodKey("Y"), 0}}, true), 30));

    // A set named after its first member: the member and its name arrive
    // nested after it, through the requests its reading makes.
    GodRecordTree set = Asked(
        GodRecordTree(GodKey("Places+Set"), GodBodies::Refs({{0, GodKey("Places+A"), 8}, {0, GodKey("Places+B"), 3}})),
        GodSet::kType);
    // The first member and the string it points to are both nested directly in the set, one after
    // the other. Places+B is referenced by the set but has no record here.
    set.Nest(GodRecordTree(GodKey("Places+A"), GodBodies::Refs({{1, GodKey("Places+A+Name")}})));
    set.Nest(GodRecords::String(GodKey("Places+A+Name"), "the first member"));

    // The nine words of the stream set's body. Its variant record is nested below, so the set and
    // what it contains travel in one seed.
    const std::uint32_t stream[9] = {0, 0, 1, 1, 80, 0, 12, 0, 0};
    GodRecordTree music(GodKey("Music"), GodBodies::StreamAliasSet(stream));
    music.Nest(GodRecordTree(GodKey("Music+Variant"), GodBytes(8, 0)));
    // The set forms: (first byte / 2) % 6 picks the type 13, 30, 28, 27, 29 or 42.
    return {{"groups", Prefixed(0, GodWriteRecords(plain))},
            {"rich", Prefixed(2, GodWriteRecords(rich))},
            {"set", Prefixed(0, GodWriteRecords({set}))},
            {"set-uniform", Prefixed(3, GodWriteRecordSet({GodRecordTree(
                                             GodKey("Set+U"), GodBodies::UniformSet({GodKey("X"), GodKey("Y")}))}))},
            {"set-weighted",
             Prefixed(7, GodWriteRecordSet({GodRecordTree(GodKey("Set+W"),
                                                          GodBodies::ContainerSet({{GodKey("X"), 3}, {GodKey("Y"), 4}}))}))},
            {"set-stream", Prefixed(11, GodWriteRecordSet({music}))}};
}

// The chunk harness's first byte: 0 headers, 1 clump, 2 world, 3 texture
// dictionary, 4 matrix, 5 spline, 6 UV-animation dictionary; 0x08 reads
// into a memory block.
Seeds RwChunksSeeds() {
    // Three frames in a chain: 0 is the root, 1 hangs from 0, and 2 from 1. The node ids 1 and 2
    // on the lower frames match the ids in the root's hierarchy list, so renumbering one side
    // means renumbering the other.
    rwwriter::ClumpDesc clump;
    clump.frames.resize(3);
    clump.frames[0].hierarchy = {{1, 2}, {2, 1}};
    clump.frames[1].parent = 0;
    clump.frames[1].pos = RwV3d{0, 10, 0};
    clump.frames[1].nodeId = 1;
    clump.frames[2].parent = 1;
    clump.frames[2].nodeId = 2;
    rwwriter::MaterialDesc red;
    red.colour[1] = red.colour[2] = 0;
    // The name matches a texture of the dictionary built further down, and the "headers" seed
    // carries both.
    red.texture = "ground";
    red.surface = 0x00020005u;
    red.uvAnims = {"water"};
    rwwriter::GeometryDesc door = rwwriter::BoxGeometry(1.0f, red);
    door.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"Door"}});
    // One colour and one normal per vertex. Taking the counts from the vertices keeps the arrays
    // in step if the box's geometry changes.
    door.prelit.assign(door.vertices.size(), RwRGBA{200, 180, 160, 255});
    door.normals.assign(door.vertices.size(), RwV3d{0, 1, 0});
    door.flags = 0x60;
    rwwriter::GeometryDesc skinned = rwwriter::BoxGeometry(2.0f);
    // Two bones, eight index words and 32 weights, which is four weights to each index word.
    skinned.skin = rwwriter::SkinDesc{2, std::vector<std::uint32_t>(8, 0x0100), std::vector<float>(32, 0.5f), {}};
    clump.geometries = {door, skinned};
    // The door hangs on frame 1 and the skinned box on frame 2; the second number is the place in
    // geometries, so the order of that list matters.
    clump.atomics = {{1, 0, 5}, {2, 1, 5}};
    clump.lights.push_back(rwwriter::LightDesc{0, 2, 0, {0.5f, 0.5f, 0.5f}, 0, 3});
    const std::vector<std::uint8_t> clumpBytes = rwwriter::WriteClump(clump);

    rwwriter::WorldDesc world;
    rwwriter::MaterialDesc ground;
    ground.texture = "ground";
    world.materials = {ground};
    // Six vertices make two squares of 10 by 10 side by side that share vertices 1 and 2. Four
    // triangles against a limit of two per sector force the writer to split the world.
    world.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {20, 0, 0}, {20, 0, 10}};
    world.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{1, 4, 5}, 0}, {{1, 5, 2}, 0}};
    world.maxTrianglesPerSector = 2;
    const std::vector<std::uint8_t> worldBytes = rwwriter::WriteWorld(world);
    // The same world with texture coordinates and pre-lit colours in its sectors.
    for (const RwV3d& p : world.vertices) {
        // One texture coordinate and one colour per vertex, in vertex order; x = 20 gives u = 2.
        // worldBytes was written before this, so the plain world stays without them.
        world.uvs.push_back(RwTexCoords{p.x / 10.0f, p.z / 10.0f});
        world.prelit.push_back(RwRGBA{200, 180, 160, 255});
    }
    world.flags = 0x20;
    const std::vector<std::uint8_t> litWorldBytes = rwwriter::WriteWorld(world);

    rwwriter::TexDictionaryDesc dict;
    dict.textures = {rwwriter::SolidTexture("ground", 4, 4, 90, 110, 60), rwwriter::SolidTexture("sky", 2, 2, 1, 2, 3)};
    // A second texture with a negative mipmap value, where the first keeps the default.
    dict.textures[1].mipmapK = -1.5f;
    const std::vector<std::uint8_t> dictBytes = rwwriter::WriteTexDictionary(dict);

    rwwriter::ChunkWriter matrix;
    RwMatrix m{};
    RwMatrixSetIdentity(&m);
    m.pos = RwV3d{1, 2, 3};
    rwwriter::WriteMatrix(matrix, m);
    rwwriter::ChunkWriter spline;
    rwwriter::WriteSpline(spline, {"path", 1, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {20, 0, 10}}});
    rwwriter::ChunkWriter uv;
    // Two keys, at 0 and 2, so the last one falls on the animation's length of 2. The name is the
    // one the red material refers to.
    rwwriter::WriteUvAnimDictionary(uv, {{"water", 2.0f, {{0, 1, 1, 0, 0, 0}, {2, 1, 1, 0, 1, 0}}}});

    // A clump and a texture dictionary one after the other, so the header walk has to step from
    // one top-level chunk to the next.
    std::vector<std::uint8_t> mixed = clumpBytes;
    mixed.insert(mixed.end(), dictBytes.begin(), dictBytes.end());
    // The world and the dictionary go in twice with the same bytes: with first byte 2 or 3 alone,
    // and with 0x08 added, 10 and 11, for the read into a memory block.
    return {{"headers", Prefixed(0, mixed)},          {"clump", Prefixed(1, clumpBytes)},
            {"world", Prefixed(2, worldBytes)},       {"world-block", Prefixed(2 | 0x08, worldBytes)},
            {"world-prelit", Prefixed(2, litWorldBytes)},
            {"dictionary", Prefixed(3, dictBytes)},   {"dictionary-block", Prefixed(3 | 0x08, dictBytes)},
            {"matrix", Prefixed(4, matrix.Take())},   {"spline", Prefixed(5, spline.Take())},
            {"uv-dictionary", Prefixed(6, uv.Take())}};
}

Seeds SystemCommandsSeeds() {
    // The two packets name the same instance in opposite order: the id after the section in the
    // first, before it in the second.
    AttributePacketWriter create;
    create.Section("FuzzObject").InstanceId({0, 0, 0, 1}).U32(1, 10);
    AttributePacketWriter later;
    later.InstanceId({0, 0, 0, 1}).Section("FuzzObject").U32(2, 20);
    rwwriter::TexDictionaryDesc dict;
    dict.textures = {rwwriter::SolidTexture("ground", 2, 2, 90, 110, 60)};
    ResourceHeaderSpec resource;
    resource.name = "textures";
    resource.id = {0, 0, 0, 7};
    resource.type = "rwID_TEXDICTIONARY";
    // Copied from the streamed resource, so it keeps the name and type. The new id lets both be
    // loaded at once, and the file name sends this one to the disc.
    ResourceHeaderSpec onDisc = resource;
    onDisc.id = {0, 0, 0, 8};
    onDisc.file = "MODELS\\NONE.TXD";
    CommandStreamWriter level;
    // The stream uses the same create packet twice, through CreateInstance and CreateInstanceB, so
    // both carry the id {0, 0, 0, 1}; the preallocation of two matches them. Resource 7 is
    // unloaded near the end, while 8 is left loaded.
    level.Preallocate({{"FuzzObject", 2}})
        .CreateInstance(false, create.Bytes())
        .SetAttributes(later.Bytes())
        .CreateInstanceB(true, create.Bytes())
        .SendEvent("iMsgFuzzEvent")
        .LoadResourceStreamed(resource, rwwriter::WriteTexDictionary(dict), 4)
        .LoadResource(onDisc)
        .StartSystem()
        .FrozenMode()
        .RunningMode()
        .StopSystem()
        .DeleteInstance({0, 0, 0, 1})
        .UnloadResource({0, 0, 0, 7})
        .IgnoredPair(1, 2)
        .Discard({1, 2, 3});
    // Teardown commands follow one another with one instance alive at first, and the system is
    // started only after the level is cleared.
    CommandStreamWriter teardown;
    teardown.CreateInstance(false, create.Bytes()).DeleteAllInstances().Reset().ClearLevel().StartSystem();
    return {{"level.dff", level.Bytes()}, {"teardown.dff", teardown.Bytes()}};
}

// The level record harness's first byte: the section (% 5), and 0x80 for
// level memory first.
Seeds LevelRecordsSeeds() {
    Seeds seeds;
    for (const DemoLevelFile& f : BuildDemoLevel({.sections = 3, .tilesPerSide = 2, .collisionTilesPerSide = 400})) {
        // The demo level holds other files too; just the record files are seeds here.
        if (f.path.find(".RWS") == std::string::npos) continue;
        const bool section = f.path.find("SECTIONS/S_") != std::string::npos;
        // The digit before ".RWS" is the section's number: "S_2.RWS" gives 2 and a first byte of
        // 0x82. Reading one character limits this to ten sections, and three are built. Files
        // outside the sections get 0.
        const auto id = static_cast<std::uint8_t>(section ? f.path[f.path.size() - 5] - '0' : 0);
        // Without a slash rfind returns npos, and adding 1 wraps it to 0, so the whole path is
        // kept.
        const std::string name = f.path.substr(f.path.rfind('/') + 1);
        seeds.push_back({name, Prefixed(static_cast<std::uint8_t>(section ? 0x80 | id : id), f.bytes)});
    }
    std::vector<std::uint8_t> uv;
    rwwriter::ChunkWriter dict;
    rwwriter::WriteUvAnimDictionary(dict, {{"flag", 1.0f, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0.5f, 0}}}});
    // A record with an animation dictionary, then one with no payload.
    AppendLevelRecord(uv, 5, dict.Take());
    AppendLevelRecord(uv, 13, {});
    // A lone word with nothing after it, written without AppendLevelRecord, so the seed ends
    // inside a record's header.
    Put32(uv, 11);
    seeds.push_back({"uv-and-split.rws", Prefixed(0, uv)});
    return seeds;
}

// The level load harness's first byte names the file of the demo level
// (built small, as the harness builds it) that the rest replaces.
Seeds LevelLoadSeeds() {
    Seeds seeds;
    // The build settings have to equal the harness's own: the seeds identify files by their place
    // in this list, and other settings could shift the places.
    const std::vector<DemoLevelFile> files = BuildDemoLevel({.sections = 3, .tilesPerSide = 2, .collisionTilesPerSide = 400});
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].path.substr(files[i].path.rfind('/') + 1);
        // The index is stored in one byte, so it must stay below 256. It also starts the seed's
        // name, which keeps files with the same name in different folders from overwriting each
        // other.
        seeds.push_back({std::to_string(i) + "-" + name, Prefixed(static_cast<std::uint8_t>(i), files[i].bytes)});
    }
    return seeds;
}

// Zone records: two box zones and a slanted one, a single zone, none.
Seeds ZoneSeeds() {
    // The zones overlap: b reaches into a, and the slanted one encloses them both, so one point
    // can lie in several zones.
    rwwriter::ZoneDesc a = rwwriter::BoxZone({-100, -50, -100}, {100, 50, 100});
    a.ambient = {0.5f, 0.5f, 0.5f, 1};
    rwwriter::ZoneDesc b = rwwriter::BoxZone({0, -10, 0}, {150, 10, 150});
    rwwriter::ZoneDesc slanted = rwwriter::BoxZone({-150, -150, -150}, {150, 150, 150});
    // One more plane on top of the box's own, with a unit normal halfway between x and y, so it
    // cuts the box at 45 degrees.
    slanted.planes.push_back({0.7071f, 0.7071f, 0, 0});
    return {{"three.zones", rwwriter::WriteZoneRecord({a, b, slanted})},
            {"one.zones", rwwriter::WriteZoneRecord({b})},
            {"none.zones", rwwriter::WriteZoneRecord({})}};
}

// Skeleton clumps: a character, a dog, and a character missing its head bone.
Seeds HitBoxSeeds() {
    std::vector<rwwriter::BoneDesc> headless = rwwriter::CharacterSkeleton();
    // Dropping the last bone shortens the skeleton; the loop then renames any bone still numbered
    // 425. After both steps no bone has that id, wherever it stood in the list.
    headless.pop_back();
    for (rwwriter::BoneDesc& b : headless)
        if (b.id == 425) b.id = 426;
    return {{"character.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(rwwriter::CharacterSkeleton()))},
            {"dog.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(rwwriter::DogSkeleton()))},
            {"headless.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(headless))}};
}

// DMA chains for VU1: every tag kind, an instance block, a 64-bone palette
// (unpack count 0), calls nested one too deep, and a ref past the chain.
Seeds DmaChainSeeds() {
    using rwwriter::DmaChainWriter;
    Seeds seeds{{"every_tag.dma", rwwriter::WriteEveryTagChain()}};
    {
        DmaChainWriter w;
        w.Tag(DMA_CNT, 1);
        w.Words(VifCode(VIF_FLUSH, 0, 0), 0, 0, 0);
        // The count of 11 quadwords is one for the instance count below and five for each of the
        // two instances: 1 + 2 * 5. It stands in the tag and in the unpack, and both must change
        // with the loop.
        w.Tag(DMA_CNT, 11, 0, VifStcycl(4, 4), VifUnpack(VIF_UNPACK_V4_32, 11, 0x2ff));
        w.Words(2, 0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            w.Floats(1, 0, 0, 0);
            w.Floats(0, 1, 0, 0);
            w.Floats(0, 0, 1, 0);
            // The fourth row is the position, so the two instances stand one unit apart at depth
            // 10.
            w.Floats(static_cast<float>(i), 0, 10, 0);
            w.Floats(1, 1, 1, 1);
        }
        w.Tag(DMA_END, 0);
        seeds.push_back({"instance_block.dma", w.Bytes()});
    }
    {
        DmaChainWriter w;
        // 64 bones of four quadwords are 256, which does not fit the unpack's 8-bit count; 0
        // stands for 256 there. The tag's own count is wider and holds the number itself.
        w.Tag(DMA_CNT, 256, 0, VifStcycl(1, 1), VifUnpack(VIF_UNPACK_V4_32, 0, 0x2d5));
        for (int i = 0; i < 256; ++i) w.Floats(static_cast<float>(i), 0, 0, 1);
        w.Tag(DMA_CNT, 1, 0, VifStcycl(1, 1), VifUnpack(VIF_UNPACK_V3_32, 1, 0x3ff));
        // One three-word vector leaves a word over in the quadword. The 0 that fills it is read as
        // the next VIF code, which is a no-operation. The target 0x3ff is the last of VU1's 1024
        // data quadwords.
        w.Words(1, 2, 3, 0);
        // The base and offset must be set before the quadword that follows, where the program is
        // started and the next unpack takes its place from the double buffer.
        w.Tag(DMA_CNT, 1, 0, VifCode(VIF_BASE, 0, 0x100), VifCode(VIF_OFFSET, 0, 0x80));
        w.Words(VifCode(VIF_MSCAL, 0, 0), VifUnpack(VIF_UNPACK_S32, 1, 0x8010), 7, VifCode(VIF_NOP, 0, 0));
        w.Tag(DMA_END, 0);
        seeds.push_back({"palette_64.dma", w.Bytes()});
    }
    {
        DmaChainWriter w;
        // Each call carries no data and points at the tag right after it, so the chain runs
        // straight on while the nesting grows by one per tag, to three.
        for (int i = 0; i < 3; ++i) w.Tag(DMA_CALL, 0, w.AddressOf(i + 1));
        w.Tag(DMA_END, 0);
        seeds.push_back({"calls_too_deep.dma", w.Bytes()});
    }
    {
        DmaChainWriter w;
        // The chain is just two tags long, so four quadwords at 0x1000 lie outside its bytes.
        w.Tag(DMA_REF, 4, 0x1000, VifStcycl(4, 4), VifUnpack(VIF_UNPACK_V4_32, 4, 0));
        w.Tag(DMA_END, 0);
        seeds.push_back({"ref_outside.dma", w.Bytes()});
    }
    return seeds;
}

// Visibility tables: the short form with inline and lit entries, and the
// long forms 0x10001 (console DMA items), 0x10002 and 0x10003 with matrix
// blocks and item lists.
Seeds VisibilityTableSeeds() {
    using namespace rwwriter;
    // n copies of one model in a row, three units apart along x, all at depth z. The matrices
    // belong to the entry itself.
    auto batch = [](std::uint32_t id, int n, float z) {
        VisibilityEntryDesc e;
        e.cloneId = id;
        for (int i = 0; i < n; ++i) e.matrices.push_back(InstanceMatrix({static_cast<float>(i) * 3, 0, z}));
        return e;
    };
    // An entry in mode 1 with one item per depth. Each item has a sphere around its depth and two
    // instances of its own, where batch puts the matrices directly in the entry.
    auto lit = [](std::uint32_t id, std::initializer_list<float> depths) {
        VisibilityEntryDesc e;
        e.cloneId = id;
        e.mode = 1;
        for (float z : depths) {
            VisibilityItemDesc item;
            item.sphere = RwSphere{{0, 0, z}, 4};
            item.instances = {InstanceMatrix({0, 0, z}), InstanceMatrix({2, 1, z}, {1, 2, 1})};
            e.items.push_back(item);
        }
        return e;
    };
    VisibilityTableDesc shortForm;
    // Mode 1 on an entry from batch: lit, but with inline matrices and no items, unlike what the
    // lit helper makes.
    VisibilityEntryDesc inlineLit = batch(2, 3, 40);
    inlineLit.mode = 1;
    shortForm.lists = {{batch(1, 2, 30), inlineLit}, {batch(3, 50, 60)}, {batch(7, 1, 20), batch(1, 1, 20)}};
    Seeds seeds{{"short.vis", WriteVisibilityTable(shortForm)}};
    for (std::uint32_t version : {kVisibilityDmaChains, kVisibilityItems, kVisibilityLitItems}) {
        VisibilityTableDesc table;
        table.version = version;
        // Identical lists for the three long versions, so their seeds differ in how the writer
        // lays them out. The depth of -40 puts one item on the other side of the origin.
        table.lists = {{batch(1, 3, 30), lit(2, {40, -40, 80})}, {lit(3, {20}), batch(2, 47, 90)}, {batch(1, 1, 10)}};
        char name[32];
        // The version is printed in hex, which gives long-10001.vis, long-10002.vis and
        // long-10003.vis.
        std::snprintf(name, sizeof name, "long-%x.vis", version);
        seeds.push_back({name, WriteVisibilityTable(table)});
    }
    return seeds;
}

// Clone clumps: three models, one of them naming its id second among its
// user-data arrays; a model whose id is out of range.
Seeds CloneClumpSeeds() {
    using namespace rwwriter;
    CloneModelDesc named{3, BoxGeometry(1.0f)};
    UserDataDesc label;
    label.name = "Name";
    label.strings = {"crate"};
    // Added before WriteCloneClump runs, so the label is already in the list and the model's id
    // comes after it.
    named.geometry.userData.push_back(label);
    return {{"three.clones", WriteCloneClump({{1, BoxGeometry(0.5f)}, {2, BoxGeometry(2.0f)}, named})},
            {"outside.clones", WriteCloneClump({{500, BoxGeometry(1.0f)}, {0, BoxGeometry(1.0f)}})}};
}

Seeds ParticleMeshSeeds() {
    using namespace rwwriter;
    ParticleMeshDesc shell = TracerMesh();
    shell.name = "shell.rp2";
    ParticleMeshDesc tooLong = TracerMesh();
    // Twenty characters with the extension. The mesh stands first in its seed, so a reader meets
    // the long name before the ordinary mesh.
    tooLong.name = "abcdefghijklmnop.rp2";
    return {{"two.meshes", WriteParticleMeshes({TracerMesh(), shell})},
            {"long_name.meshes", WriteParticleMeshes({tooLong, TracerMesh()})}};
}

Seeds Rt2dFontSeeds() {
    fonttool::FontDesc wide = fonttool::DesignFont(12.0f, true);
    // extended uses the coding of map, glyph index + 1 with 0 for none. Code 0xC0 therefore has no
    // glyph, 0xC1 shares the one for 'E', and 0xC2 draws glyph 2. The other seed is a plain font
    // with no extended codes.
    wide.extendedFirst = 0xC0;
    wide.extended = {0, static_cast<std::uint16_t>(wide.map['E']), 3};
    return {{"t10.fnt", fonttool::WriteFont(fonttool::DesignFont(10.0f))}, {"wide.fnt", fonttool::WriteFont(wide)}};
}

Seeds LayoutSectionSeeds() {
    using C = ParsedWriterComponent;
    const LayoutSeedSchema schema;
    ParsedWriter page(schema.root.GetHash());
    // Elements refer to each other by name: the button's component is "face" and its pad-down
    // target "name", both children of this root. Renaming a child breaks the link unless the
    // string changes too.
    page.Root().AddValue(layout::kOnCancel, {C::String("back")});
    ParsedWriterNode& face = page.Root().AddChild("component", "face");
    face.AddValue(layout::kComponentState[0], {C::String("button_normal")});
    face.AddValue(layout::kComponentState[1], {C::String("button_highlight")});
    face.AddValue(layout::kFilter);
    page.Root().AddChild("fontset", "text").AddValue(
        layout::kFontSetState[0], {C::String("uifont"), C::Int(255), C::Int(255), C::Int(255), C::Int(128)});
    ParsedWriterNode& ok = page.Root().AddChild("button", "ok");
    ok.AddValue(layout::kPosition, {C::Int(100), C::Int(300), C::Int(260), C::Int(330)});
    ok.AddValue(layout::kComponent, {C::String("face")});
    ok.AddValue(layout::kPadDown, {C::String("name")});
    ok.AddValue(layout::kClick, {C::String("onok")});
    ParsedWriterNode& name = page.Root().AddChild("editbox", "name");
    // Placed by a corner alone, two numbers, where the button and the border give four.
    name.AddValue(layout::kPositionAt, {C::Int(100), C::Int(340)});
    name.AddValue(layout::kCaretSize, {C::Int(2), C::Int(12)});
    name.AddValue(layout::kMaxChars, {C::Int(16)});
    ParsedWriterNode& box = page.Root().AddChild("combobox", "mode");
    box.AddValue(layout::kAlignRight);
    box.AddValue(layout::kCycleSideways);
    page.Root().AddChild("border", "frame").AddValue(layout::kPosition, {C::Int(0), C::Int(0), C::Int(640), C::Int(480)});
    return {{"page.layout", page.Build()}};
}

Seeds UiFontSeeds() {
    // Fonts on the harness's one page, "fuzz_p0" (32 by 16).
    fonttool::UiFontDesc font;
    font.pages = {"fuzz_p0"};
    // Glyphs 'a', 'b' and 'c' stand eight texels apart, five wide and seven high: columns 0 to 4,
    // 8 to 12 and 16 to 20, inside the 32 by 16 page. The offsets are -1, 0 and 1, so a negative
    // one is covered. pageSizes stays empty, so the page records hold zero sizes.
    for (int c = 0; c < 3; ++c) {
        fonttool::UiGlyphRecord g;
        g.code = static_cast<std::uint16_t>('a' + c);
        g.left = static_cast<std::uint16_t>(c * 8);
        g.right = static_cast<std::uint16_t>(c * 8 + 4);
        g.bottom = 6;
        g.offset = static_cast<std::int16_t>(c - 1);
        font.glyphs.push_back(g);
    }
    fonttool::UiFontDesc twoPages = font;
    // Both pages name the one texture the harness has, so the second can be found as well; 'c'
    // moves to it.
    twoPages.pages = {"fuzz_p0", "fuzz_p0"};
    twoPages.glyphs[2].page = 1;
    return {{"three.bin", fonttool::WriteUiFont(font)}, {"two_pages.bin", fonttool::WriteUiFont(twoPages)}};
}

Seeds TgaImageSeeds() {
    // Six pixels for 3 by 2, with alpha full, half and zero. The variants below start as copies,
    // so all three files show the same picture.
    fonttool::TgaDesc colour;
    colour.width = 3;
    colour.height = 2;
    colour.pixels = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    fonttool::TgaDesc rgb = colour;
    rgb.depth = 24;
    // Stores the rows bottom up; at depth 24 the alpha bytes are dropped.
    rgb.descriptor = 0;
    fonttool::TgaDesc grey = colour;
    grey.imageType = 3;
    // With depth 8 WriteTga keeps the alpha alone, so the pixel bytes are FF 80 00 FF FF FF.
    grey.depth = 8;
    return {{"colour32.tga", fonttool::WriteTga(colour)},
            {"rgb24.tga", fonttool::WriteTga(rgb)},
            {"grey8.tga", fonttool::WriteTga(grey)}};
}

Seeds ImageIndexSeeds() {
    // The index of a small demo atlas, and an index with no images in it.
    return {{"atlas.index", layouttool::DemoAtlas("fuzz").index}, {"empty.index", layouttool::WriteIndex({})}};
}

Seeds McTextMapSeeds() {
    // The quoted seed has a comma, escaped quotes and a line break inside quoted fields, and its
    // rows have three, three and two columns. The header seed has no text rows at all.
    return {{"mc.csv", Bytes(McCsvText())},
            {"header.csv", Bytes("Tag,English,German,French,Italian,Spanish\n")},
            {"quoted.csv", Bytes("h\n$MCOK,OK,\"O,K\"\n$MCYes,\"say \\\"yes\\\"\nnow\",ja\n$MCNo,no\n")}};
}

// Found sessions as the search delivers them: listed ones of every game
// type, one of another version, one on a map outside the list, and a name
// that fills its field with no terminator.
Seeds ServerRecordSeeds() {
    auto record = [](const char* host, int map, int players, int maximum, int type, int version) {
        ServerRecord r;
        // snprintf cuts a long name to the field and ends it with a zero.
        std::snprintf(r.hostName, sizeof r.hostName, "%s", host);
        r.mapIndex = static_cast<std::uint8_t>(map);
        r.playerCount = static_cast<std::uint8_t>(players);
        r.maxPlayers = static_cast<std::uint8_t>(maximum);
        r.gameType = static_cast<std::uint8_t>(type);
        r.versionMatch = static_cast<std::uint8_t>(version);
        r.publicAddress[0] = 10;
        r.publicAddress[3] = static_cast<std::uint8_t>(map + 1);
        r.publicQueryPort = 2000;
        return r;
    };
    auto bytes = [](const std::vector<ServerRecord>& records) {
        // The records are copied as raw memory, so kServerRecordBytes has to equal the size of
        // ServerRecord. The copy is skipped for an empty list, whose data pointer may be null.
        std::vector<std::uint8_t> out(records.size() * kServerRecordBytes);
        if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
        return out;
    };
    // Nine players where eight is the maximum. The memset then fills the whole name field,
    // overwriting the terminator that snprintf left.
    ServerRecord full = record("", 2, 9, 8, 2, 1);
    std::memset(full.hostName, 'z', sizeof full.hostName);
    // In the mixed seed two sessions share the name "b", "old" has a version match of 0, and "far"
    // is on map 8, one past the highest of the others. The empty seed has no bytes at all.
    return {{"one.bin", bytes({record("Player_GAME", 0, 3, 8, 1, 1)})},
            {"mixed.bin", bytes({record("b", 7, 1, 16, 8, 1), record("a", 1, 4, 4, 4, 1), record("b", 3, 2, 8, 16, 1),
                                 record("old", 0, 1, 8, 1, 0), record("far", 8, 1, 8, 1, 1), full})},
            {"empty.bin", {}}};
}

Seeds CardSlotSeeds() {
    std::vector<std::uint8_t> longer = SlotFileBytes("Tom");
    // The same slot file at a length of 300; any bytes it gains are zero.
    longer.resize(300);
    return {{"tom.chk", SlotFileBytes("Tom")}, {"blank.chk", BlankSlotFileBytes()}, {"long.chk", longer}};
}

Seeds HeadsetWavSeeds() {
    // samples counts 16-bit values over all channels, so the stereo seed's 8 make four pairs. The
    // header is made first and then patched: the channel count at byte 22 and the rate at 24 to
    // 27, low byte first. 44100 becomes 44 AC 00 00.
    auto wav = [](std::uint32_t samples, int channels, int rate) {
        std::uint8_t h[kHeadsetWavHeaderBytes];
        HeadsetWavHeader(h, samples * 2);
        h[22] = static_cast<std::uint8_t>(channels);
        for (int i = 0; i < 4; ++i) h[24 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(rate) >> (8 * i));
        std::vector<std::uint8_t> out(h, h + sizeof h);
        for (std::uint32_t i = 0; i < samples; ++i) {
            out.push_back(static_cast<std::uint8_t>(i * 7));
            out.push_back(static_cast<std::uint8_t>(i >> 3));
        }
        return out;
    };
    std::vector<std::uint8_t> listed = wav(16, 1, 8000);
    // A LIST chunk of odd length (padded) before the data.
    const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the data chunk's header begins, right after the format chunk. The size in
    // the LIST chunk is 3, and the zero at its end is the pad to an even length that the size
    // leaves out.
    listed.insert(listed.begin() + 36, list, list + sizeof list);
    std::vector<std::uint8_t> unclosed = wav(40, 1, 8000);
    // Bytes 40 to 43 are the data chunk's size. It now says 0 although 80 bytes of samples follow.
    for (int i = 40; i < 44; ++i) unclosed[static_cast<std::size_t>(i)] = 0;
    std::vector<std::uint8_t> cut = wav(40, 1, 8000);
    // Ends the file after 16 of its 80 sample bytes, while the header still gives the full size.
    cut.resize(60);
    return {{"mono.wav", wav(160, 1, 8000)}, {"stereo.wav", wav(8, 2, 8000)}, {"cd-rate.wav", wav(8, 1, 44100)},
            {"listed.wav", listed},          {"unclosed.wav", unclosed},      {"cut.wav", cut}};
}

Seeds MovieContainerSeeds() {
    MovieSpec repeats{16, 8, 6, 440.0};
    repeats.repeatEvery = 2;
    std::vector<std::uint8_t> cut = MakeMovie(MovieSpec{8, 4, 3});
    // Takes the last seven bytes off a complete movie, so the file is shorter than its contents
    // say. The same movie goes in whole as silent.bik.
    cut.resize(cut.size() - 7);
    return {{"silent.bik", MakeMovie(MovieSpec{8, 4, 3})},
            {"repeats.bik", MakeMovie(repeats)},
            {"cut.bik", cut}};
}

// Holds the function, not its result, so listing the harness names builds no seeds.
struct Harness {
    const char* name;
    std::function<Seeds()> seeds;
};

const std::vector<Harness>& Harnesses() {
    // Built on the first call and kept, so the reference stays valid for the whole run. A name is
    // both the lookup key and the folder name, so it must be unique. Two harnesses, card_slots and
    // saved_campaign, share one function and get the same files in separate folders.
    static const std::vector<Harness> list = {
        {"bit_stream", BitStreamSeeds},
        {"pad_script", PadScriptSeeds},
        {"menu_script", MenuScriptSeeds},
        {"pack_file", PackFileSeeds},
        {"parsed_file", ParsedFileSeeds},
        {"loc_table", LocTableSeeds},
        {"attribute_packet", AttributePacketSeeds},
        {"level_objects", LevelObjectSeeds},
        {"mounted_weapon_objects", MountedWeaponObjectSeeds},
        {"projectile_generator_trigger", ProjectileGeneratorTriggerSeeds},
        {"gimp_trigger", GimpTriggerSeeds},
        {"match_level_objects", MatchLevelObjectSeeds},
        {"god_records", GodRecordsSeeds},
        {"rw_chunks", RwChunksSeeds},
        {"system_commands", SystemCommandsSeeds},
        {"level_records", LevelRecordsSeeds},
        {"level_load", LevelLoadSeeds},
        {"zones", ZoneSeeds},
        {"hit_boxes", HitBoxSeeds},
        {"dma_chains", DmaChainSeeds},
        {"visibility_table", VisibilityTableSeeds},
        {"clone_clump", CloneClumpSeeds},
        {"particle_meshes", ParticleMeshSeeds},
        {"rt2d_font", Rt2dFontSeeds},
        {"layout_sections", LayoutSectionSeeds},
        {"ui_font", UiFontSeeds},
        {"tga_image", TgaImageSeeds},
        {"image_index", ImageIndexSeeds},
        {"mc_text_map", McTextMapSeeds},
        {"card_slots", CardSlotSeeds},
        {"saved_campaign", CardSlotSeeds},
        {"server_records", ServerRecordSeeds},
        {"headset_wav", HeadsetWavSeeds},
        {"movie_container", MovieContainerSeeds},
    };
    return list;
}

}  // namespace

std::vector<std::string> FuzzSeedHarnesses() {
    std::vector<std::string> names;
    for (const Harness& h : Harnesses()) names.push_back(h.name);
    return names;
}

std::vector<FuzzSeed> FuzzSeedsOf(const std::string& harness) {
    // The first entry with the name wins, and its seeds are built afresh on each call. An unknown
    // name gives an empty list, which WriteFuzzSeeds takes as a failure.
    for (const Harness& h : Harnesses())
        if (harness == h.name) return h.seeds();
    return {};
}

bool WriteFuzzSeeds(const std::string& dir, const std::vector<std::string>& harnesses, std::string& error) {
    // No names given means all harnesses. Work stops at the first failure with error set; folders
    // and files written before that stay where they are.
    const std::vector<std::string> names = harnesses.empty() ? FuzzSeedHarnesses() : harnesses;
    for (const std::string& name : names) {
        const Seeds seeds = FuzzSeedsOf(name);
        if (seeds.empty()) {
            error = "no harness " + name + " has seeds";
            return false;
        }
        const std::filesystem::path folder = std::filesystem::path(dir) / name;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // A folder that already exists is no error, so a second run writes into the same place.
        if (ec) {
            error = "cannot make " + folder.string() + ": " + ec.message();
            return false;
        }
        for (const FuzzSeed& s : seeds) {
            // A file of the same name is replaced, but other files in the folder are left alone,
            // so a seed renamed here leaves its old file behind.
            std::ofstream out(folder / s.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
            // Also catches a file that could not be opened: the stream is then already in a failed
            // state and the write does nothing.
            if (!out) {
                error = "cannot write " + (folder / s.name).string();
                return false;
            }
        }
    }
    return true;
}
