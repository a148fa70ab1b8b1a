/*
 * Builds the demo bank and the fuzz seeds in memory with the animation, map and model writers, and
 * puts finished files on disk. DemoFiles and SeedsOf only return paths with their bytes;
 * WriteSamples alone touches the file system. SeedHarnesses lists the names that SeedsOf compares
 * against, so a new harness has to be added to both.
 */
#include "animwriter/anim_samples.h"

#include "animwriter/anim_map_writer.h"
#include "animwriter/model_container_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace animwriter {

namespace {

// Copies the float's bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000,
// not 1.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A skinned-less model of three frames: the root and two nodes, the second
// carrying id 100 (the root-motion node).
rwwriter::ClumpDesc SmallModel() {
    rwwriter::ClumpDesc clump;
    clump.frames[0].hierarchy = {{1, 0}, {100, 0}, {7, 1}};
    clump.frames[0].nodeId = 1;
    rwwriter::FrameDesc a;
    a.parent = 0;
    a.nodeId = 100;
    a.pos = RwV3d{0, 10, 0};
    rwwriter::FrameDesc b;
    // Parents are frame indices, so this means the frame `a`, which has to be pushed right after
    // the root.
    b.parent = 1;
    b.nodeId = 7;
    b.pos = RwV3d{0, 20, 0};
    clump.frames.push_back(a);
    clump.frames.push_back(b);
    clump.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    clump.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    return clump;
}

}  // namespace

Bank DemoBank() {
    Bank bank;
    bank.word1 = 1;
    bank.word2 = 2;
    Clip walk = TurningClip("MP_WALK.ANM", 1.0f, 2);
    Event step;
    step.id = 1100;
    // Half a second in, midway through the one-second walk.
    step.tick = 60;
    step.data[0] = 0x1234;
    step.data[1] = 0x5678;
    walk.events.push_back(step);
    bank.entries.push_back(Entry{walk, 0});
    Clip idle = TurningClip("MP_IDLE", 2.0f, 2);
    // Node 1 shares the rotations of the walk's node 1 (its track 1).
    idle.keys.rotations[1].keys.clear();
    // Entry 0 is the walk, so the walk must be pushed before this clip and stay first in the bank.
    idle.keys.rotations[1].shared = SharedTrack{0, 1, 2};
    bank.entries.push_back(Entry{idle, 0});
    // An entry without a clip, so that the demo also holds a chunk of another type.
    bank.entries.push_back(Entry{std::nullopt, 7});
    return bank;
}

std::vector<SampleFile> DemoFiles() { return {{"ANIMGRPS/MP_M1/MP_M1_ANIMS", WriteBank(DemoBank())}}; }

std::vector<std::string> SeedHarnesses() { return {"anim_bank", "model_container", "anim_maps"}; }

// An unknown name matches no branch and gives an empty list.
std::vector<SampleFile> SeedsOf(const std::string& harness) {
    std::vector<SampleFile> seeds;
    if (harness == "anim_bank") {
        seeds.push_back({"demo.bank", WriteBank(DemoBank())});
        Bank odd;
        Clip empty;
        empty.name = "NO_LENGTH";
        empty.duration = 0.0f;
        odd.entries.push_back(Entry{empty, 0});
        Clip many = TurningClip("EVENTS", 0.5f);
        for (int i = 0; i < 4; ++i) {
            Event e;
            e.id = static_cast<std::uint16_t>(2200 + i);
            // Ticks 0, 15, 30 and 45 all fall within the clip's half second, which is 60 event
            // ticks.
            e.tick = static_cast<std::int16_t>(i * 15);
            e.data[3] = static_cast<std::uint32_t>(i);
            many.events.push_back(e);
        }
        odd.entries.push_back(Entry{many, 0});
        seeds.push_back({"refused.bank", WriteBank(odd)});
    } else if (harness == "model_container") {
        ModelContainer m;
        m.clump = SmallModel();
        // One point with a matrix and one without, to cover both forms.
        m.attachPoints = std::vector<AttachPointDesc>{{0x46495245, 0, Translation(0, 5, 0)}, {0x41544D54, 2, std::nullopt}};
        // Three floats for each of the three nodes, the same positions as the frames of
        // SmallModel.
        m.defaultTranslations = std::vector<float>{0, 0, 0, 0, 10, 0, 0, 20, 0};
        m.values = std::vector<std::uint32_t>{1, 2, 3};
        seeds.push_back({"model.sdf", WriteModelContainer(m)});
    } else if (harness == "anim_maps") {
        // Puts a byte before the body that tells the four map kinds apart, as they share one
        // harness. The body is taken by value, so the insertion changes only this copy.
        auto choose = [](std::uint8_t kind, Bytes body) {
            body.insert(body.begin(), kind);
            return body;
        };
        HitDeathEntryDesc fixed{{1, 2, 3, 4, 5, 6}, {10, 11, 12, 13}, std::nullopt};
        HitDeathEntryDesc groups{HitDeathGroups({{{1, 2}, {2}, {3}, {}, {5}, {6, 7}}}), {20, 21, 22, 23}, std::nullopt};
        seeds.push_back({"hitdeath", choose(0, WriteHitDeathMap({fixed, groups}))});
        PerformanceEntryDesc p{{1, 2, 3, 4, 5, 6}, {{0, {{7, 8}}}, {9, {{9, 10}}}, {30, {{1, 2}}}}};
        seeds.push_back({"performance", choose(1, WritePerformanceMap({p}))});
        seeds.push_back({"scene", choose(2, WriteSceneMap({{1, 2, 3, 4}, {0, 5, 6, 7}}))});
        TransitionSubDesc sub{1, 2, 3, {{30, {Bits(1.0f)}}, {70, {}}}};
        // The second key, 0x10000, needs more than 16 bits, which only list b writes in full.
        seeds.push_back({"transition", choose(3, WriteTransitionMap({{5, {sub}}}, {{0x10000, {sub}}}, {{0x0201, {sub}}}))});
    }
    return seeds;
}

// Stops at the first failure; files written before it stay on disk.
bool WriteSamples(const std::string& dir, const std::vector<SampleFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    for (const SampleFile& f : files) {
        const fs::path path = fs::path(dir) / f.path;
        std::error_code ec;
        // Folders that exist already are no error, and with `ec` a failure is reported below
        // instead of thrown.
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot make " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        // A failed open also ends up here, since the write then does nothing and the stream stays
        // failed.
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace animwriter
