#include "fuzzseeds/fuzz_seeds.h"

#include "core/bit_stream.h"
#include "pad_script/pad_script_writer.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/skeleton_writer.h"
#include "rwwriter/zone_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using Seeds = std::vector<FuzzSeed>;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The bit stream harness reads in the order its first byte chooses.
Seeds BitStreamSeeds() {
    Seeds seeds;
    for (std::uint8_t plan : {0, 3, 5}) {
        std::vector<std::uint8_t> message(48, 0);
        cBitStream out(message.data(), static_cast<std::uint32_t>(message.size()));
        out.WriteRanged(7, 3, 9);
        out.WriteVarUInt(255);
        out.WriteVarInt(-1);
        out.WriteQuantised(12, 0.5f, -100.0f, 100.0f);
        out.WriteBool(true);
        out.WriteFloat(3.25f);
        std::vector<std::uint8_t> bytes{plan};
        bytes.insert(bytes.end(), message.begin(), message.end());
        seeds.push_back({"message-" + std::to_string(plan), bytes});
    }
    return seeds;
}

Seeds PadScriptSeeds() {
    PadScriptWriter walk;
    walk.Comment("walk forward and fire")
        .State(0, 0, "-")
        .State(120, 0, "-", 128, 0, 128, 128)
        .State(180, 0, "r1", 128, 0, 128, 128)
        .State(200, 0, "cross+r2:77");
    PadScriptWriter unplug;
    unplug.State(8, 1, "start").Unplug(300, 1).State(360, 1, "select+l3");
    return {{"walk.pad", Bytes(walk.Text())}, {"unplug.pad", Bytes(unplug.Text())}};
}

// Zone records: two box zones and a slanted one, a single zone, none.
Seeds ZoneSeeds() {
    rwwriter::ZoneDesc a = rwwriter::BoxZone({-100, -50, -100}, {100, 50, 100});
    a.ambient = {0.5f, 0.5f, 0.5f, 1};
    rwwriter::ZoneDesc b = rwwriter::BoxZone({0, -10, 0}, {150, 10, 150});
    rwwriter::ZoneDesc slanted = rwwriter::BoxZone({-150, -150, -150}, {150, 150, 150});
    slanted.planes.push_back({0.7071f, 0.7071f, 0, 0});
    return {{"three.zones", rwwriter::WriteZoneRecord({a, b, slanted})},
            {"one.zones", rwwriter::WriteZoneRecord({b})},
            {"none.zones", rwwriter::WriteZoneRecord({})}};
}

// Skeleton clumps: a character, a dog, and a character missing its head bone.
Seeds HitBoxSeeds() {
    std::vector<rwwriter::BoneDesc> headless = rwwriter::CharacterSkeleton();
    headless.pop_back();
    for (rwwriter::BoneDesc& b : headless)
        if (b.id == 425) b.id = 426;
    return {{"character.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(rwwriter::CharacterSkeleton()))},
            {"dog.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(rwwriter::DogSkeleton()))},
            {"headless.dff", rwwriter::WriteClump(rwwriter::SkeletonClump(headless))}};
}

struct Harness {
    const char* name;
    std::function<Seeds()> seeds;
};

const std::vector<Harness>& Harnesses() {
    static const std::vector<Harness> list = {
        {"bit_stream", BitStreamSeeds},
        {"pad_script", PadScriptSeeds},
        {"zones", ZoneSeeds},
        {"hit_boxes", HitBoxSeeds},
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
    for (const Harness& h : Harnesses())
        if (harness == h.name) return h.seeds();
    return {};
}

bool WriteFuzzSeeds(const std::string& dir, const std::vector<std::string>& harnesses, std::string& error) {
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
        if (ec) {
            error = "cannot make " + folder.string() + ": " + ec.message();
            return false;
        }
        for (const FuzzSeed& s : seeds) {
            std::ofstream out(folder / s.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
            if (!out) {
                error = "cannot write " + (folder / s.name).string();
                return false;
            }
        }
    }
    return true;
}
